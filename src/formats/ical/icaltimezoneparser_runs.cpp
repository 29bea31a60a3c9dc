// The phase components of one group of a zone's transitions: yearly runs
// become RRULEs, the rest RDATEs.
#include "formats/ical/icaltimezoneparser_p.h"

#include "formats/ical/icalconverter_p.h"

#include <algorithm>

namespace Tempora {
namespace IcalTimeZones {

namespace {

// How a yearly run places its transition in the month.
enum Mark {
    SameDay = 1, // the same day of the month
    SameWeekdayFromStart = 2, // the n-th given weekday
    SameWeekdayFromEnd = 4, // the n-th last given weekday
    AllMarks = 7,
};

// A first run shorter than this many entries (the ending one included), or a
// later run shorter than the second, is written as RDATEs.
constexpr int FirstRunRuleEntries = 6;
constexpr int LaterRunRuleEntries = 9;

int positionFromStart(const QDate &date)
{
    return (date.day() - 1) / 7 + 1;
}

int positionFromEnd(const QDate &date)
{
    return (date.daysInMonth() - date.day()) / 7 + 1;
}

// The libical weekday (Sunday 1 .. Saturday 7) of Qt's (Monday 1 .. Sunday 7).
int icalWeekday(int dayOfWeek)
{
    return dayOfWeek % 7 + 1;
}

// A transition with its wall-clock time at the group's from-offset, held as
// a UTC date-time. Runs are found on wall-clock days, which are the days an
// RRULE of the phase counts.
struct Entry
{
    QDateTime utc;
    QDateTime local;
};

// The yearly pattern a run's first entry fixes.
struct YearlyPattern
{
    explicit YearlyPattern(const QDateTime &local = QDateTime())
        : time(local.time())
        , month(local.date().month())
        , day(local.date().day())
        , weekday(local.date().dayOfWeek())
        , fromStart(positionFromStart(local.date()))
        , fromEnd(positionFromEnd(local.date()))
    {
    }

    // The marks that hold for a date of the pattern's month.
    int marksOf(const QDate &date) const
    {
        int marks = date.day() == day ? SameDay : 0;
        if (date.dayOfWeek() == weekday) {
            marks |= positionFromStart(date) == fromStart ? SameWeekdayFromStart : 0;
            marks |= positionFromEnd(date) == fromEnd ? SameWeekdayFromEnd : 0;
        }
        return marks;
    }

    // The date the pattern gives in year under mark; null when there is none.
    QDate dateIn(int year, Mark mark) const
    {
        const QDate first(year, month, 1);
        if (mark == SameDay) {
            return QDate(year, month, day);
        }
        if (mark == SameWeekdayFromStart) {
            const int date = 1 + (weekday - first.dayOfWeek() + 7) % 7 + (fromStart - 1) * 7;
            return date <= first.daysInMonth() ? QDate(year, month, date) : QDate();
        }
        const QDate last(year, month, first.daysInMonth());
        const int date = last.day() - (last.dayOfWeek() - weekday + 7) % 7 - (fromEnd - 1) * 7;
        return date >= 1 ? QDate(year, month, date) : QDate();
    }

    QTime time;
    int month;
    int day;
    int weekday;
    int fromStart;
    int fromEnd;
};

class GroupWriter
{
public:
    GroupWriter(QVector<PhaseComponent> *components, const QTimeZone &zone, const ZoneTransition &first,
        const QDateTime &listEnd)
        : m_components(components)
        , m_zone(zone)
        , m_listEnd(listEnd)
        , m_kind(first.daylightOffset > 0 ? ICAL_XDAYLIGHT_COMPONENT : ICAL_XSTANDARD_COMPONENT)
        , m_name(first.abbreviation)
        , m_fromOffset(first.fromOffset)
        , m_offset(first.offset)
        , m_daylightOffset(first.daylightOffset)
    {
    }

    void write(const QVector<ZoneTransition> &group)
    {
        m_first.component = newComponent(entryOf(group.first()).local);
        m_first.lastChange = group.first().utc;
        startRun(entryOf(group.first()));
        for (int i = 1; i < group.size(); ++i) {
            const Entry entry = entryOf(group.at(i));
            if (!continuesRun(entry)) {
                endRun(&entry);
            }
        }
        endRun(nullptr);
        for (const Entry &entry : qAsConst(m_kept)) {
            icaldatetimeperiodtype rdate;
            rdate.time = floatingTime(entry.local);
            rdate.period = icalperiodtype_null_period();
            icalcomponent_add_property(m_first.component, icalproperty_new_rdate(rdate));
            m_first.lastChange = std::max(m_first.lastChange, entry.utc);
        }
        m_components->append(m_first);
    }

private:
    Entry entryOf(const ZoneTransition &transition) const
    {
        return Entry { transition.utc, transition.utc.addSecs(m_fromOffset) };
    }

    void startRun(const Entry &entry)
    {
        m_run = { entry };
        m_pattern = YearlyPattern(entry.local);
        m_marks = AllMarks;
    }

    // Adds entry to the run when it is the next year's transition of the
    // same pattern.
    bool continuesRun(const Entry &entry)
    {
        const QDateTime &previous = m_run.last().local;
        const QDate date = entry.local.date();
        const int marks = m_marks & m_pattern.marksOf(date);
        if (entry.local.time() != m_pattern.time || date.month() != m_pattern.month
            || date.year() != previous.date().year() + 1 || marks == 0) {
            return false;
        }
        m_run.append(entry);
        m_marks = marks;
        return true;
    }

    // The mark an RRULE of the run uses: the day of the month, else the
    // weekday counted from the end when it is the last one, else from the
    // start.
    Mark preferredMark() const
    {
        if (m_marks & SameDay) {
            return SameDay;
        }
        if ((m_marks & SameWeekdayFromEnd) && (m_pattern.fromEnd == 1 || !(m_marks & SameWeekdayFromStart))) {
            return SameWeekdayFromEnd;
        }
        return SameWeekdayFromStart;
    }

    // Whether the zone itself goes on with the pattern, under mark, the year
    // after the run's last entry, beyond the transitions listed (a change at
    // that instant within the list belongs to another group).
    bool zoneContinues(Mark mark) const
    {
        const QDate next = m_pattern.dateIn(m_run.last().local.date().year() + 1, mark);
        if (!next.isValid()) {
            return false;
        }
        const QDateTime instant = QDateTime(next, m_pattern.time, Qt::UTC).addSecs(-m_fromOffset);
        return instant > m_listEnd && m_zone.offsetFromUtc(instant.addSecs(-1)) == m_fromOffset
            && m_zone.offsetFromUtc(instant) == m_offset && m_zone.daylightTimeOffset(instant) == m_daylightOffset;
    }

    // A run that reaches the end of the listed transitions is endless when
    // the zone keeps to its pattern under one of the surviving marks.
    bool endlessMark(Mark *mark) const
    {
        const Mark preferred = preferredMark();
        if (zoneContinues(preferred)) {
            *mark = preferred;
            return true;
        }
        for (const Mark other : { SameDay, SameWeekdayFromEnd, SameWeekdayFromStart }) {
            if ((m_marks & other) && other != preferred && zoneContinues(other)) {
                *mark = other;
                return true;
            }
        }
        return false;
    }

    // Moves RDATE entries set aside from earlier runs to the front of the run
    // while they are its previous years under mark.
    void pullKept(Mark mark)
    {
        while (!m_kept.isEmpty()) {
            const Entry &kept = m_kept.last();
            const QDate date = kept.local.date();
            if (kept.local.time() != m_pattern.time || date.month() != m_pattern.month
                || date.year() != m_run.first().local.date().year() - 1 || !(m_pattern.marksOf(date) & mark)) {
                return;
            }
            m_run.prepend(kept);
            m_kept.removeLast();
        }
    }

    void endRun(const Entry *ending)
    {
        Mark mark = preferredMark();
        const bool endless = !ending && endlessMark(&mark);
        pullKept(mark);
        const int entries = m_run.size() + 1;
        if (endless || entries >= (m_firstRun ? FirstRunRuleEntries : LaterRunRuleEntries)) {
            writeRule(mark, endless);
        } else {
            m_kept += m_run;
        }
        m_firstRun = false;
        if (ending) {
            startRun(*ending);
        }
    }

    // An ended rule runs until its last transition, so that no reader
    // expands it into a year the zone did something else.
    void writeRule(Mark mark, bool endless)
    {
        icalrecurrencetype rule;
        icalrecurrencetype_clear(&rule);
        rule.freq = ICAL_YEARLY_RECURRENCE;
        rule.by_month[0] = short(m_pattern.month);
        if (mark == SameDay) {
            rule.by_month_day[0] = short(m_pattern.day);
        } else {
            const int position = mark == SameWeekdayFromStart ? m_pattern.fromStart : m_pattern.fromEnd;
            const int encoded = icalWeekday(m_pattern.weekday) + 8 * position;
            rule.by_day[0] = short(mark == SameWeekdayFromStart ? encoded : -encoded);
        }
        if (!endless) {
            rule.until = ICalConverter::dateTimeToIcal(m_run.last().utc);
        }
        if (m_firstRun) {
            icalcomponent_add_property(m_first.component, icalproperty_new_rrule(rule));
            m_first.lastChange = m_run.last().utc;
            m_first.endless = endless;
            return;
        }
        PhaseComponent later { newComponent(m_run.first().local), m_run.last().utc, endless };
        icalcomponent_add_property(later.component, icalproperty_new_rrule(rule));
        m_components->append(later);
    }

    icalcomponent *newComponent(const QDateTime &local) const
    {
        icalcomponent *component = icalcomponent_new(m_kind);
        icalcomponent_add_property(component, icalproperty_new_dtstart(floatingTime(local)));
        icalcomponent_add_property(component, icalproperty_new_tzoffsetfrom(m_fromOffset));
        icalcomponent_add_property(component, icalproperty_new_tzoffsetto(m_offset));
        if (!m_name.isEmpty()) {
            icalcomponent_add_property(component, icalproperty_new_tzname(m_name.constData()));
        }
        return component;
    }

    QVector<PhaseComponent> *const m_components;
    const QTimeZone &m_zone;
    // The last transition the zone listed.
    const QDateTime m_listEnd;
    const icalcomponent_kind m_kind;
    const QByteArray m_name;
    const int m_fromOffset;
    const int m_offset;
    const int m_daylightOffset;
    // The group's first component, which takes the RDATEs.
    PhaseComponent m_first;
    bool m_firstRun = true;
    QVector<Entry> m_run;
    YearlyPattern m_pattern;
    int m_marks = AllMarks;
    QVector<Entry> m_kept;
};

} // namespace

icaltimetype floatingTime(const QDateTime &local)
{
    icaltimetype time = ICalConverter::dateTimeToIcal(local);
    time.zone = nullptr;
    return time;
}

void writePhaseGroup(QVector<PhaseComponent> *components, const QTimeZone &zone, const QVector<ZoneTransition> &group,
    const QDateTime &listEnd)
{
    if (group.isEmpty()) {
        return;
    }
    GroupWriter(components, zone, group.first(), listEnd).write(group);
}

} // namespace IcalTimeZones
} // namespace Tempora
