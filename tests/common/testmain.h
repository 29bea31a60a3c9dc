#ifndef TEMPORA_TESTS_TESTMAIN_H
#define TEMPORA_TESTS_TESTMAIN_H

#include <QCoreApplication>
#include <QTest>

#include <time.h>

// Like QTEST_GUILESS_MAIN, but sets the process time zone first, before any
// Qt object exists, so tests of local time do not depend on the machine.
#define TEMPORA_TEST_MAIN_TZ(TestObject, zone)                                                                   \
    int main(int argc, char **argv)                                                                              \
    {                                                                                                            \
        qputenv("TZ", zone);                                                                                     \
        tzset();                                                                                                 \
        QCoreApplication app(argc, argv);                                                                        \
        TestObject testObject;                                                                                   \
        return QTest::qExec(&testObject, argc, argv);                                                            \
    }

#endif
