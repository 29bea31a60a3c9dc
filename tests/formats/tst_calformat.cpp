/*
 * Tests what CalFormat itself provides, without parsing a calendar: process-wide application
 * texts, ownership of the error object, the loaded product id, the string overload that leads to
 * the raw reader, and unique ids. CalFormat is abstract, so the tests go through RecordingFormat,
 * which keeps the arguments it receives, while CountedException reports its deletion through a
 * counter in the test. Qt Test runs the slots in order of declaration, and this matters because
 * the application texts outlive each test.
 */
#include <tempora/calformat.h>
#include <tempora/exception.h>

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Tempora;

namespace {

// A format that records what reaches its raw reader.
class RecordingFormat : public CalFormat
{
public:
    using CalFormat::fromString;

    // The start values differ from what the tests expect to arrive, so a reader that was not
    // called cannot pass for one that was.
    QByteArray rawText;
    bool rawDeleted = true;
    QString rawNotebook;

    bool load(const QSharedPointer<Calendar> &, const QString &) override { return false; }
    bool save(const QSharedPointer<Calendar> &, const QString &) override { return false; }
    // This override would hide the other fromString() overloads without the using declaration
    // above. It returns false, so a true result in a test shows that the call went to
    // fromRawString() instead.
    bool fromString(const QSharedPointer<Calendar> &, const QString &, bool, const QString &) override { return false; }
    bool fromRawString(
        const QSharedPointer<Calendar> &, const QByteArray &text, bool deleted, const QString &notebook) override
    {
        rawText = text;
        rawDeleted = deleted;
        rawNotebook = notebook;
        return true;
    }
    QString toString(const QSharedPointer<Calendar> &, const QString &, bool) override { return QString(); }
};

// Counts its destructions.
class CountedException : public Exception
{
public:
    // The counter must outlive the exception, because the destructor writes to it.
    explicit CountedException(int *destroyed)
        : Exception(Exception::UnknownFormat)
        , m_destroyed(destroyed)
    {
    }
    ~CountedException() override { ++*m_destroyed; }

private:
    int *m_destroyed;
};

} // namespace

class CalFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs first, before anything replaces the process-wide texts.
    void defaultApplication();
    void setApplication();
    void newFormat();
    void errorOwnership();
    void errorObject();
    void errorCodes();
    void loadedProductId();
    void fromStringConvenience();
    void uniqueIds();
};

void CalFormatTest::defaultApplication()
{
    QCOMPARE(CalFormat::application(), QStringLiteral("libvesk"));
    QCOMPARE(CalFormat::productId(), QStringLiteral("-//Velorum//NONSGML libvesk 4.3//EN"));
}

void CalFormatTest::setApplication()
{
    CalFormat::setApplication(QStringLiteral("a"), QStringLiteral("b"));
    QCOMPARE(CalFormat::application(), QStringLiteral("a"));
    QCOMPARE(CalFormat::productId(), QStringLiteral("b"));
    // No check of the values.
    CalFormat::setApplication(QString(), QString());
    QVERIFY(CalFormat::productId().isEmpty());
    // The texts are static, so they are put back for whatever runs later in this process.
    CalFormat::setApplication(QStringLiteral("libvesk"), QStringLiteral("-//Velorum//NONSGML libvesk 4.3//EN"));
}

void CalFormatTest::newFormat()
{
    RecordingFormat format;
    QVERIFY(!format.exception());
    QVERIFY(format.loadedProductId().isEmpty());
    // Clearing without an error object does nothing.
    format.clearException();
    QVERIFY(!format.exception());
}

void CalFormatTest::errorOwnership()
{
    int destroyed = 0;
    {
        RecordingFormat format;
        // The format takes over each object, so the test never deletes one itself. The counter
        // goes to 1 when the second replaces the first, 2 on clearing, 3 when a null pointer
        // replaces the third, and 4 when the format goes out of scope.
        auto *first = new CountedException(&destroyed);
        format.setException(first);
        QCOMPARE(format.exception(), first);

        auto *second = new CountedException(&destroyed);
        format.setException(second);
        QCOMPARE(destroyed, 1);
        QCOMPARE(format.exception(), second);

        // Handing over the current object again keeps it alive.
        format.setException(second);
        QCOMPARE(destroyed, 1);
        QCOMPARE(format.exception(), second);

        format.clearException();
        QCOMPARE(destroyed, 2);
        QVERIFY(!format.exception());

        format.setException(new CountedException(&destroyed));
        format.setException(nullptr);
        QCOMPARE(destroyed, 3);
        QVERIFY(!format.exception());

        format.setException(new CountedException(&destroyed));
    }
    // The format deletes its error object with itself.
    QCOMPARE(destroyed, 4);
}

void CalFormatTest::errorObject()
{
    const Exception plain(Exception::NotICalendarText, {});
    QCOMPARE(plain.code(), Exception::NotICalendarText);
    QCOMPARE(int(plain.code()), 2);
    QVERIFY(plain.arguments().isEmpty());

    QStringList arguments { QStringLiteral("/tmp/calendar.ics") };
    const Exception saveError(Exception::SaveOpenFailed, arguments);
    // The exception has its own copy of the list, so this later change must not show up in it.
    arguments.append(QStringLiteral("later"));
    QCOMPARE(saveError.arguments(), QStringList { QStringLiteral("/tmp/calendar.ics") });
    QCOMPARE(Exception(Exception::EmptyMessageText).arguments(), QStringList());
}

void CalFormatTest::errorCodes()
{
    // The numbers are part of the interface.
    QCOMPARE(int(Exception::LoadOpenFailed), 0);
    QCOMPARE(int(Exception::Reserved1), 1);
    QCOMPARE(int(Exception::CalendarFillFailed), 3);
    QCOMPARE(int(Exception::NoVCalendarComponent), 4);
    QCOMPARE(int(Exception::VersionIsVCalendar), 5);
    QCOMPARE(int(Exception::UnknownFormat), 7);
    QCOMPARE(int(Exception::SaveOpenFailed), 11);
    QCOMPARE(int(Exception::SaveWriteFailed), 12);
    QCOMPARE(int(Exception::EmptyCalendarText), 13);
    QCOMPARE(int(Exception::EmptyVersionValue), 14);
    QCOMPARE(int(Exception::MessageWithoutIncidence), 17);
    QCOMPARE(int(Exception::EmptyMessageText), 18);
    QCOMPARE(int(Exception::UnparsableMessage), 19);
    QCOMPARE(int(Exception::MessageWithoutMethod), 20);
}

void CalFormatTest::loadedProductId()
{
    RecordingFormat format;
    format.setLoadedProductId(QStringLiteral("-//Other//EN"));
    QCOMPARE(format.loadedProductId(), QStringLiteral("-//Other//EN"));
}

void CalFormatTest::fromStringConvenience()
{
    RecordingFormat format;
    // The text holds characters outside ASCII: ü and ß take two bytes each in UTF-8 and € takes
    // three, so a conversion to Latin-1 would fail the comparison.
    const QString text = QString::fromUtf8("BEGIN:VCALENDAR\nSUMMARY:Grüße €\n");
    QVERIFY(format.fromString(QSharedPointer<Calendar>(), text, QStringLiteral("notebook")));
    QCOMPARE(format.rawText, text.toUtf8());
    QVERIFY(!format.rawDeleted);
    QCOMPARE(format.rawNotebook, QStringLiteral("notebook"));

    // Set back to true, because the false left by the first call would otherwise satisfy the check
    // below.
    format.rawDeleted = true;
    QVERIFY(format.fromString(QSharedPointer<Calendar>(), text));
    QVERIFY(!format.rawDeleted);
    // The notebook was left out, so a null string must replace the "notebook" of the first call.
    QVERIFY(format.rawNotebook.isNull());
}

void CalFormatTest::uniqueIds()
{
    // The shape of a random UUID, version 4, in lower case without braces: the third group starts
    // with the version digit 4, the fourth with 8, 9, a or b for the variant.
    const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString id = CalFormat::createUniqueId();
        // 32 hexadecimal digits and 4 hyphens.
        QCOMPARE(id.size(), 36);
        QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
        QCOMPARE(id.at(8), QLatin1Char('-'));
        QCOMPARE(id.at(23), QLatin1Char('-'));
        seen.insert(id);
    }
    // A set drops duplicates, so a repeated id would make it smaller than 100.
    QCOMPARE(seen.size(), 100);
}

QTEST_GUILESS_MAIN(CalFormatTest)
#include "tst_calformat.moc"
