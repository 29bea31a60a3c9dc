#ifndef TEMPORA_ITIPMETHOD_H
#define TEMPORA_ITIPMETHOD_H

namespace Tempora {

// The method of an iTIP scheduling message (RFC 5546). The values are fixed:
// hosts store and exchange them.
enum iTIPMethod {
    iTIPPublish = 0,
    iTIPRequest = 1,
    iTIPReply = 2,
    iTIPAdd = 3,
    iTIPCancel = 4,
    iTIPRefresh = 5,
    iTIPCounter = 6,
    iTIPDeclineCounter = 7,
    iTIPUnknown = 8, // any METHOD value the library does not know
};

} // namespace Tempora

#endif
