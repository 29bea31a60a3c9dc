#include "alldaydatestest.h"
#include "common/testmain.h"

// The process west of most calendar zones.
TEMPORA_TEST_MAIN_TZ(AllDayDatesTest, "America/New_York")
#include "moc_alldaydatestest.cpp"
