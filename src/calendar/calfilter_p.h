/*
 * Holds the settings behind CalFilter; a new filter is enabled, with criteria 0 and empty lists.
 */
#ifndef TEMPORA_CALFILTER_P_H
#define TEMPORA_CALFILTER_P_H

#include <tempora/calfilter.h>

namespace Tempora {

class CalFilterPrivate
{
public:
    QString name;
    QStringList categoryList;
    QStringList emailList;
    int criteria = 0;
    int completedTimeSpan = 0; // days
    bool enabled = true;
};

} // namespace Tempora

#endif
