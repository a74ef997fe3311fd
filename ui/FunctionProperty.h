#pragma once

#include <QObject>

/// State of the batch-assign page.
class FunctionProperty : public QObject
{
    Q_OBJECT
public:
    explicit FunctionProperty(QObject* parent = nullptr);
};
