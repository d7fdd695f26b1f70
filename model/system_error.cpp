/*
 * Formats an error into a multi-line text and shows it in a message box. A caller inside a catch
 * block can leave the error out: that overload gets it from CurrentError, which recognizes the
 * exception by rethrowing it, and hands it to the overload that builds the text.
 */
#include "model/system_error.h"

#include "model/seams/interaction.h"
#include "model/text.h"

#include <QStringList>
#include <exception>
#include <new>

namespace kvx {

QString SystemErrorText(int number, const QString& description, const QString& objectName,
                        const QString& procedureName, const QString& step,
                        const QString& extraText) {
    QString location =
        QStringLiteral("Location = ") + objectName + QStringLiteral(": ") + procedureName;
    if (!step.isEmpty()) location += QStringLiteral(": ") + step;
    // An empty extraText still takes its place in the list, so the closing line keeps its
    // position.
    return JoinLines({QStringLiteral("Error Number = ") + QString::number(number),
                      QStringLiteral("Error = ") + description, location, QString(), extraText,
                      QString(),
                      QStringLiteral("Please save this information for support assistance")});
}

void ShowSystemError(const KvxError& error, const QString& objectName, const QString& procedureName,
                     const QString& step, const QString& extraText) {
    MsgBox(SystemErrorText(error.number(), error.description(), objectName, procedureName, step,
                           extraText),
           Buttons::OK, Icon::Critical, QString::fromLatin1(SystemErrorTitle));
}

void ShowSystemError(const QString& objectName, const QString& procedureName, const QString& step,
                     const QString& extraText) {
    ShowSystemError(CurrentError(), objectName, procedureName, step, extraText);
}

KvxError CurrentError() {
    const std::exception_ptr current = std::current_exception();
    // std::rethrow_exception must not be given a null pointer, so the case without an active
    // exception returns first.
    if (!current) return KvxError(0, QString());
    try {
        // The rethrow is caught right here. std::bad_alloc derives from std::exception, so its
        // clause has to stand before the general one or number 7 would not be reached.
        std::rethrow_exception(current);
    } catch (const KvxError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return KvxError(7, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        return KvxError(51, QStringLiteral("Internal error: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return KvxError(51, QStringLiteral("Internal error"));
    }
}

} // namespace kvx
