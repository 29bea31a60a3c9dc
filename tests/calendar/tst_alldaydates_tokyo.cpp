#include "alldaydatestest.h"
#include "common/testmain.h"

// The process east of most calendar zones.
TEMPORA_TEST_MAIN_TZ(AllDayDatesTest, "Asia/Tokyo")
#include "moc_alldaydatestest.cpp"
