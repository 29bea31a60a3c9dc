/*
 * Redirects Qt's global message handler into a list that tests can query. The handler is a static
 * function without an object, so it reaches the list through a file-wide pointer that the
 * constructor sets and the destructor clears. All instances share one list, so captures must not
 * overlap in time.
 */
#include "logcapture.h"

#include <QLoggingCategory>

namespace {
QList<LogCapture::Message> *capturedMessages = nullptr;
}

LogCapture::LogCapture()
{
    static QList<Message> storage;
    storage.clear();
    capturedMessages = &storage;
    QLoggingCategory::setFilterRules(QStringLiteral("ulmo.tempora.debug=true"));
    // Installed last, because handler() drops messages as long as the pointer is null.
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QString());
    capturedMessages = nullptr;
}

const QList<LogCapture::Message> &LogCapture::messages() const
{
    return *capturedMessages;
}

QStringList LogCapture::texts(QtMsgType type) const
{
    QStringList result;
    for (const Message &message : *capturedMessages) {
        if (message.type == type) {
            result.append(message.text);
        }
    }
    return result;
}

bool LogCapture::contains(QtMsgType type, const QString &fragment) const
{
    for (const Message &message : *capturedMessages) {
        if (message.type == type && message.text.contains(fragment)) {
            return true;
        }
    }
    return false;
}

void LogCapture::clear()
{
    capturedMessages->clear();
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (capturedMessages) {
        capturedMessages->append({type, QString::fromUtf8(context.category ? context.category : ""), text});
    }
}
