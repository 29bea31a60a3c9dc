/*
 * Holds the settings of a calendar filter in a private object and hands them back as given. The
 * setters store values without checking them, and no incidence is filtered here.
 */
#include "calendar/calfilter_p.h"

namespace Tempora {

CalFilter::CalFilter()
    : d(new CalFilterPrivate)
{
}

CalFilter::CalFilter(const QString &name)
    : d(new CalFilterPrivate)
{
    d->name = name;
}

CalFilter::~CalFilter()
{
    // The filter owns its private object, which each constructor allocates anew.
    delete d;
}

bool CalFilter::operator==(const CalFilter &other) const
{
    // The enabled flag is left out, so a filter equals its disabled twin. The lists compare in
    // order: "a, b" differs from "b, a".
    return d->name == other.d->name && d->criteria == other.d->criteria && d->categoryList == other.d->categoryList
        && d->emailList == other.d->emailList && d->completedTimeSpan == other.d->completedTimeSpan;
}

void CalFilter::setName(const QString &name)
{
    d->name = name;
}

QString CalFilter::name() const
{
    return d->name;
}

void CalFilter::setCategoryList(const QStringList &categories)
{
    d->categoryList = categories;
}

QStringList CalFilter::categoryList() const
{
    return d->categoryList;
}

void CalFilter::setEmailList(const QStringList &emails)
{
    d->emailList = emails;
}

QStringList CalFilter::emailList() const
{
    return d->emailList;
}

void CalFilter::setCriteria(int criteria)
{
    d->criteria = criteria;
}

int CalFilter::criteria() const
{
    return d->criteria;
}

void CalFilter::setCompletedTimeSpan(int timeSpan)
{
    d->completedTimeSpan = timeSpan;
}

int CalFilter::completedTimeSpan() const
{
    return d->completedTimeSpan;
}

void CalFilter::setEnabled(bool enabled)
{
    d->enabled = enabled;
}

bool CalFilter::isEnabled() const
{
    return d->enabled;
}

} // namespace Tempora
