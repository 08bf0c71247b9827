#pragma once
// Errors of the platform. A refusal carries the message the user sees; a silent abort
// stops an operation and is shown by no display; a conversion error is a refusal with the
// platform's own wording. Threading: plain values, usable anywhere.
#include "platform/core/Export.h"

#include <QString>
#include <QByteArray>
#include <exception>

namespace core {

class CORE_EXPORT Error : public std::exception {
public:
    explicit Error(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Stops the operation in progress without any message.
class CORE_EXPORT SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "operation aborted"; }
};

// A text that does not read as the number or date asked for.
class CORE_EXPORT ConversionError : public Error {
public:
    using Error::Error;
};

// Raised by the application server; the message is the server's own text.
class CORE_EXPORT ServerError : public Error {
public:
    using Error::Error;
};

} // namespace core
