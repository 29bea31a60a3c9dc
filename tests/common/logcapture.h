#ifndef TEMPORA_TESTS_LOGCAPTURE_H
#define TEMPORA_TESTS_LOGCAPTURE_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the messages Qt's logging delivers while it lives, in place of the
// default handler (which it restores). Enables the library category's debug
// level so debug messages can be checked as well.
class LogCapture
{
public:
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QList<Message> &messages() const;
    // The texts of the messages of one type.
    QStringList texts(QtMsgType type) const;
    bool contains(QtMsgType type, const QString &fragment) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text);
    QtMessageHandler m_previous;
};

#endif
