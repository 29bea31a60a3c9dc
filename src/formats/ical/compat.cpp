/*
 * Supplies the neutral fix-ups and a decorator that forwards each call to a wrapped object it
 * owns. Among the neutral ones, only adjustSummary() changes an incidence. CompatPre410 replaces a
 * single step of the decorator, so it can be laid over the fix-ups of another producer without
 * losing them.
 */
#include "formats/ical/compat_p.h"

#include <tempora/incidence.h>

namespace Tempora {

Compat::~Compat() = default;

void Compat::adjustRecurrence(const QSharedPointer<Incidence> &)
{
}

void Compat::adjustSummary(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence || !incidence->summary().isEmpty() || incidence->description().isEmpty()) {
        return;
    }
    // Without a line feed indexOf() gives -1, and left(-1) returns the whole text. "Lunch" thus
    // moves to the summary entirely, while "Lunch\nRoom 2" gives the summary "Lunch" and keeps its
    // description.
    const QString trimmed = incidence->description().trimmed();
    // The summary is the text before the first line feed.
    const QString firstLine = trimmed.left(trimmed.indexOf(QLatin1Char('\n')));
    incidence->setSummary(firstLine);
    // A description of blanks only also ends here: both texts are empty, so it is cleared.
    if (trimmed == firstLine) {
        incidence->setDescription(QLatin1String(""));
    }
}

void Compat::adjustAlarms(const QSharedPointer<Incidence> &)
{
}

void Compat::adjustAllDayEndDate(QDate &)
{
}

int Compat::adjustPriority(int priority)
{
    return priority;
}

bool Compat::legacyFlag() const
{
    return true;
}

void Compat::adjustCreated(const QSharedPointer<Incidence> &, const QDateTime &)
{
}

CompatDecorator::CompatDecorator(Compat *decorated)
    : m_decorated(decorated)
{
}

CompatDecorator::~CompatDecorator()
{
    Compat *decorated = m_decorated;
    m_decorated = nullptr;
    delete decorated;
}

void CompatDecorator::adjustRecurrence(const QSharedPointer<Incidence> &incidence)
{
    if (m_decorated) {
        m_decorated->adjustRecurrence(incidence);
    }
}

void CompatDecorator::adjustSummary(const QSharedPointer<Incidence> &incidence)
{
    if (m_decorated) {
        m_decorated->adjustSummary(incidence);
    }
}

void CompatDecorator::adjustAlarms(const QSharedPointer<Incidence> &incidence)
{
    if (m_decorated) {
        m_decorated->adjustAlarms(incidence);
    }
}

void CompatDecorator::adjustAllDayEndDate(QDate &date)
{
    if (m_decorated) {
        m_decorated->adjustAllDayEndDate(date);
    }
}

int CompatDecorator::adjustPriority(int priority)
{
    return m_decorated ? m_decorated->adjustPriority(priority) : priority;
}

bool CompatDecorator::legacyFlag() const
{
    return m_decorated ? m_decorated->legacyFlag() : Compat::legacyFlag();
}

void CompatDecorator::adjustCreated(const QSharedPointer<Incidence> &incidence, const QDateTime &dtstamp)
{
    if (m_decorated) {
        m_decorated->adjustCreated(incidence, dtstamp);
    }
}

CompatPre410::CompatPre410(Compat *decorated)
    : CompatDecorator(decorated)
{
}

// Does not forward to the wrapped object. Without a valid dtstamp the creation time stays as it
// was.
void CompatPre410::adjustCreated(const QSharedPointer<Incidence> &incidence, const QDateTime &dtstamp)
{
    if (incidence && dtstamp.isValid()) {
        incidence->setCreated(dtstamp);
    }
}

} // namespace Tempora
