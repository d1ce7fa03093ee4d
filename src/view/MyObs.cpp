#include "MyObs.h"

void MyObs::setValue(const QVariant &value)
{
    if (value == m_value && value.metaType() == m_value.metaType())
        return;
    m_value = value;
    emit valueChanged();
}
