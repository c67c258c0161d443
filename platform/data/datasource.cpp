/*
 * Keeps the source registered with one dataset at a time: a switch detaches from the old one
 * before attaching to the new, and destruction switches to null in order to detach.
 */
#include "datasource.h"

#include "dataset.h"

TDataSource::TDataSource(TDataSet *dataSet) { setDataSet(dataSet); }

TDataSource::~TDataSource() { setDataSet(nullptr); }

void TDataSource::setDataSet(TDataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->detachSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->attachSource(this);
}

void TDataSource::notifyDataChange(TField *field)
{
    if (m_enabled && OnDataChange)
        OnDataChange(*this, field);
}

void TDataSource::notifyStateChange()
{
    if (m_enabled && OnStateChange)
        OnStateChange(*this);
}
