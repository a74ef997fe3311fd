/*
 * Creates the holder; starting values come from the member declarations.
 */
#include "ui/FunctionProperty.h"

FunctionProperty::FunctionProperty(QObject* parent) : QObject(parent) {}
