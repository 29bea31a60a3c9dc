#include "alldaydatestest.h"
#include "common/testmain.h"

// The process in UTC, as on most servers and in CI.
TEMPORA_TEST_MAIN_TZ(AllDayDatesTest, "UTC")
#include "moc_alldaydatestest.cpp"
