/*
 * Carries one step of the sign-in flow as a tagged value: a kind plus the payload that kind needs.
 * The static factories pair the two, and there are no setters, so a holder emits a new value for
 * each step. Readers check the kind first, because a payload that the kind doesn't use stays
 * empty.
 */
#pragma once

// AuthBloc's states: immutable values without value equality (every emitted state reaches the
// screen, even one equal to the last).

#include "data/remote/model/user/device.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

class AuthState
{
    // The gadget exposes kind, message and mobile to QML; the device list has no property and is
    // read from C++ through devices().
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString mobile READ mobile CONSTANT)

public:
    enum class Kind {
        AuthInitial,
        AuthLoading,
        AuthSuccess,
        AuthError,
        AuthOtpSent,
        AuthDeviceLimit,
        AuthDeviceDeleted,
        AuthForgotPasswordSent,
    };
    Q_ENUM(Kind)

    AuthState() = default;
    // A default-constructed value already has the kind AuthInitial, from the initializer of
    // m_kind.
    static AuthState initial() { return {}; }
    static AuthState loading() { return AuthState(Kind::AuthLoading); }
    static AuthState success() { return AuthState(Kind::AuthSuccess); }
    static AuthState error(QString message)
    {
        AuthState s(Kind::AuthError);
        s.m_message = std::move(message);
        return s;
    }
    // The trimmed number the code went to.
    static AuthState otpSent(QString mobile)
    {
        AuthState s(Kind::AuthOtpSent);
        s.m_mobile = std::move(mobile);
        return s;
    }
    static AuthState deviceLimit(QList<Device> devices)
    {
        AuthState s(Kind::AuthDeviceLimit);
        s.m_devices = std::move(devices);
        return s;
    }
    static AuthState deviceDeleted() { return AuthState(Kind::AuthDeviceDeleted); }
    static AuthState forgotPasswordSent(QString message)
    {
        AuthState s(Kind::AuthForgotPasswordSent);
        s.m_message = std::move(message);
        return s;
    }

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString mobile() const { return m_mobile; }
    const QList<Device> &devices() const { return m_devices; }

private:
    // Private, so outside code can't build a payload kind without going through the factory that
    // fills it.
    explicit AuthState(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::AuthInitial;
    QString m_message;
    QString m_mobile;
    QList<Device> m_devices;
};
