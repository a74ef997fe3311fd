#pragma once

#include <QByteArray>
#include <QObject>
#include <QVariantList>

/// The configuration image of the controller and every way to read and change it.
class DataManagement : public QObject
{
    Q_OBJECT
public:
    explicit DataManagement(QObject* parent = nullptr);

    const QByteArray& imageData() const { return m_image; }

signals:
    void s_updateDate();

public slots:
    void initDefaultData();
    QVariantList getVerInfo();

private:
    QByteArray m_image;
};
