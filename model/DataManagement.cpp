#include "model/DataManagement.h"

DataManagement::DataManagement(QObject* parent) : QObject(parent), m_image(1008, '\0') {}

void DataManagement::initDefaultData()
{
    emit s_updateDate();
}

QVariantList DataManagement::getVerInfo()
{
    return {1, 0, 0};
}
