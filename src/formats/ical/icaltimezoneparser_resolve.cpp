// Finding the system zone that matches a VTIMEZONE the system does not know by name.
#include <tempora/icaltimezoneparser.h>

#include <QMap>

#include <algorithm>

namespace Tempora {

namespace {

// A matching transition whose abbreviation is one of the zone's names counts
// for more than any number of transitions that only fall at the same instant.
constexpr int NameMatchScore = 1025;
constexpr int InstantMatchScore = 1;
// Only the recent standard transitions are compared.
constexpr int ComparedYears = 20;

// How well the candidate's transitions agree with the given standard
// transitions (all within [first, last]).
int candidateScore(const QTimeZone &candidate, const QVector<QDateTime> &instants, const QSet<QByteArray> &names)
{
    QHash<qint64, QByteArray> abbreviations;
    const auto own = candidate.transitions(instants.first(), instants.last());
    for (const QTimeZone::OffsetData &transition : own) {
        const qint64 key = transition.atUtc.toMSecsSinceEpoch();
        if (!abbreviations.contains(key)) {
            abbreviations.insert(key, transition.abbreviation.toUtf8());
        }
    }
    int score = 0;
    for (const QDateTime &instant : instants) {
        const auto found = abbreviations.constFind(instant.toMSecsSinceEpoch());
        if (found != abbreviations.cend()) {
            score += names.contains(*found) ? NameMatchScore : InstantMatchScore;
        }
    }
    return score;
}

// The standard transitions compared: from the first one in the last twenty
// years (or the first of all when none is that recent) up to the last one
// not after now.
QVector<QDateTime> comparedTransitions(const QVector<QDateTime> &transitions)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto begin = std::lower_bound(transitions.cbegin(), transitions.cend(), now.addYears(-ComparedYears));
    if (begin == transitions.cend()) {
        begin = transitions.cbegin();
    }
    const auto end = std::upper_bound(transitions.cbegin(), transitions.cend(), now);
    return begin < end ? QVector<QDateTime>(begin, end) : QVector<QDateTime>();
}

} // namespace

QTimeZone ICalTimeZoneParser::resolveICalTimeZone(const ICalTimeZone &zone)
{
    const QList<QByteArray> candidates = QTimeZone::availableTimeZoneIds(zone.standard.utcOffset);
    const QVector<QDateTime> &transitions = zone.standard.transitions;
    const QVector<QDateTime> compared = comparedTransitions(transitions);
    QMap<int, QTimeZone> byScore;
    for (const QByteArray &id : candidates) {
        const QTimeZone candidate(id); // an id of the system's own list
        if (!candidate.isValid()) {
            continue;
        }
        const bool hasTransitions = candidate.hasTransitions();
        if (transitions.isEmpty() && !hasTransitions) {
            return candidate;
        }
        int score = 0;
        if (!transitions.isEmpty() && hasTransitions && !compared.isEmpty()) {
            score = candidateScore(candidate, compared, zone.standard.abbrevs);
        }
        byScore.insert(score, candidate); // a later candidate replaces one of the same score
    }
    return byScore.isEmpty() ? QTimeZone() : byScore.last();
}

} // namespace Tempora
