/*
 * Locks and unlocks the login collection through blocking D-Bus calls on the session bus, so a
 * test can go on as soon as either function returns. Both report true for any reply that is not an
 * error and read nothing more from that last reply.
 */
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "app/keyring_session.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kPath = QStringLiteral("/org/freedesktop/secrets");
const QString kLogin = QStringLiteral("/org/freedesktop/secrets/collection/login");

QDBusMessage Call(const QString& interface, const QString& method, const QList<QVariant>& arguments) {
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    m.setArguments(arguments);
    // Blocks until the reply comes; a timeout or a missing bus connection also comes back as an
    // ErrorMessage, so callers need only check the type.
    return QDBusConnection::sessionBus().call(m);
}

}  // namespace

namespace tavrel::test {

bool LockKeyring() {
    QDBusArgument paths;
    // The element type gives the array its D-Bus signature, "ao", which Lock expects.
    paths.beginArray(qMetaTypeId<QDBusObjectPath>());
    paths << QDBusObjectPath(kLogin);
    paths.endArray();
    return Call(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"), {QVariant::fromValue(paths)})
               .type() != QDBusMessage::ErrorMessage;
}

// Through gnome-keyring's own interface, which unlocks with the password and needs no prompt.
bool UnlockKeyring() {
    // The QDBusVariant wrapper makes the signature "sv"; a bare QString would be sent as "ss".
    QDBusMessage opened = Call(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"),
                               {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    // The reply holds the algorithm's output, then the session path, hence index 1 below.
    if (opened.type() == QDBusMessage::ErrorMessage || opened.arguments().size() < 2) return false;
    QDBusArgument secret;  // (session, parameters, value, content type)
    secret.beginStructure();
    secret << opened.arguments()[1].value<QDBusObjectPath>() << QByteArray()
           << QByteArray::fromStdString(gKeyringPassword) << QStringLiteral("text/plain");
    secret.endStructure();
    return Call(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                QStringLiteral("UnlockWithMasterPassword"),
                {QVariant::fromValue(QDBusObjectPath(kLogin)), QVariant::fromValue(secret)})
               .type() != QDBusMessage::ErrorMessage;
}

}  // namespace tavrel::test
