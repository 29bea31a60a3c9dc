/*
 * Chooses the fix-ups for a calendar from its product identifier. forProduct() first creates the
 * object for the producer, for which forDaybrook() reads a version out of the text. It then may
 * wrap that object in CompatPre410, which takes ownership, so the caller has a single pointer to
 * delete.
 */
#include "formats/ical/compat_p.h"

#include "time/logging_p.h"

#include <QStringList>

namespace Tempora {

namespace {

// The first space or slash at or after from; -1 when there is none.
int findVersionDelimiter(const QString &text, int from)
{
    for (int i = from; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('/')) {
            return i;
        }
    }
    return -1;
}

// major * 10000 + minor * 100 + micro; a missing or non-numeric section counts
// as 0. Kept in 64 bits so that absurd section values cannot overflow.
qint64 versionNumber(const QString &versionText)
{
    const QStringList sections = versionText.split(QLatin1Char('.'));
    // "3.4.1" gives 30000 + 400 + 1 = 30401. Sections after the third are ignored.
    const qint64 weights[] = { 10000, 100, 1 };
    qint64 number = 0;
    for (int i = 0; i < 3 && i < sections.size(); ++i) {
        number += weights[i] * sections.at(i).toInt();
    }
    return number;
}

// The fix-ups for a Daybrook product identifier; productName is where
// "Daybrook" begins in it.
Compat *forDaybrook(const QString &productId, int productName)
{
    // In "Daybrook 3.2 pre/x" the version is "3.2" and the release "pre". In "Daybrook 3.2/x" the
    // slash already ends the version, so the release stays empty.
    const int versionStart = productId.indexOf(QLatin1Char(' '), productName);
    if (versionStart < 0) {
        return new Compat;
    }
    const int versionStop = findVersionDelimiter(productId, versionStart + 1);
    if (versionStop < 0) {
        return new Compat;
    }
    const qint64 version = versionNumber(productId.mid(versionStart + 1, versionStop - versionStart - 1));

    const int releaseStop = productId.indexOf(QLatin1Char('/'), versionStop);
    const QString release
        = releaseStop > versionStop ? productId.mid(versionStop + 1, releaseStop - versionStop - 1) : QString();

    // The bounds rise, so the first match is the narrowest. A version without numbers counts as 0
    // and lands here.
    if (version < 30100) {
        return new CompatPre31;
    }
    if (version < 30200) {
        return new CompatPre32;
    }
    // Must come before the test against 30400, which would also accept 30200.
    if (version == 30200 && release == QLatin1String("pre")) {
        qCDebug(logCategory) << "Generating compat for Daybrook 3.2 pre";
        return new Compat32PrereleaseVersions;
    }
    if (version < 30400) {
        return new CompatPre34;
    }
    if (version < 30500) {
        return new CompatPre35;
    }
    return new Compat;
}

} // namespace

Compat *Compat::forProduct(const QString &productId, const QString &implementationVersion)
{
    Compat *compat = nullptr;
    const int productName = productId.indexOf(QLatin1String("Daybrook"));
    if (productName >= 0) {
        compat = forDaybrook(productId, productName);
    } else if (productId.contains(QLatin1String("Outlook 9.0"))) {
        qCDebug(logCategory) << "Generating compat for Outlook < 2000 (Outlook 9.0)";
        compat = new CompatOutlook9;
    } else {
        compat = new Compat;
    }

    // The wrapper goes on top of whichever object was chosen above, so a Daybrook calendar keeps
    // its version's corrections as well.
    if (implementationVersion.isEmpty()
        && (productId.contains(QLatin1String("libvesk")) || productName >= 0
            || productId.contains(QLatin1String("Bellwether")))) {
        compat = new CompatPre410(compat);
    }
    return compat;
}

} // namespace Tempora
