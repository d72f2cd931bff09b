/*
 * Runs the sign-in screen's requests as coroutines and publishes their outcomes as states. An
 * add() overload hands its event to a handler, which checks the input and wraps the repository
 * call in a Request; runRequest counts it and turns exceptions into errors, and sign-ins go on
 * through runSignIn and handleAuthFailure. The process-wide currentApiKey is shared with the rest
 * of the program, so m_keyBeforeRequest and m_keyBeforeLoop record what to put back. The holder
 * can be closed or destroyed during an await, so what must outlive it is copied to locals first
 * and liveness is tested afterwards.
 */
#include "auth_bloc.h"

#include "common/logging.h"
#include "data/local/temp_db.h"
#include "repository/user_repository.h"

#include <QRegularExpression>
#include <exception>

namespace {

bool matchesWhole(const QString &text, const QString &pattern)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    return re.match(text).hasMatch();
}

// A sign-in's outcome without its value (the holder only needs success or the message).
template <typename T>
QCoro::Task<DataState<NoData>> withoutValue(QCoro::Task<DataState<T>> task)
{
    // The task was taken by value, so this coroutine's frame owns it until the answer is in.
    const DataState<T> result = co_await std::move(task);
    if (result.isError())
        co_return DataError{result.message()};
    co_return DataState<NoData>::successEmpty();
}

QString exceptionText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

AuthBloc::AuthBloc(UserRepository *repository, QObject *parent)
    : Bloc<AuthState>(AuthState::initial(), parent), m_repository(repository)
{
    connect(this, &BlocBase::closedChanged, this, &AuthBloc::onClosed);
}

AuthBloc::~AuthBloc()
{
    abandonLoop();
}

bool AuthBloc::isValidEmail(const QString &text)
{
    return matchesWhole(text, QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+"));
}

bool AuthBloc::isValidPhone(const QString &text)
{
    return matchesWhole(text, QStringLiteral("09[0-9]{9}"));
}

bool AuthBloc::isValidOtp(const QString &text)
{
    return matchesWhole(text, QStringLiteral("[0-9]{6}"));
}

QString AuthBloc::fallbackMessage(const QString &message)
{
    const QString trimmed = message.trimmed();
    return trimmed.isEmpty() ? genericErrorMessage() : trimmed;
}

// --- Events ---

void AuthBloc::add(AuthLoginWithUsernameEvent event) { onLoginWithUsername(std::move(event)); }
void AuthBloc::add(AuthLoginWithTokenEvent event) { onLoginWithToken(std::move(event)); }
void AuthBloc::add(AuthLoginWithGoogleEvent event) { onLoginWithGoogle(std::move(event)); }
void AuthBloc::add(AuthSendOtpEvent event) { onSendOtp(std::move(event)); }
void AuthBloc::add(AuthVerifyOtpEvent event) { onVerifyOtp(std::move(event)); }
void AuthBloc::add(AuthDeleteDeviceEvent event) { onDeleteDevice(event); }
void AuthBloc::add(AuthRegisterEvent event) { onRegister(std::move(event)); }
void AuthBloc::add(AuthForgotPasswordEvent event) { onForgotPassword(std::move(event)); }

void AuthBloc::add(AuthDeviceLimitDismissedEvent)
{
    if (inDeviceLimitLoop())
        qCInfo(lcAuth) << "device limit: the dialog was dismissed; not signed in";
    abandonLoop();
}

// --- Request bookkeeping ---

void AuthBloc::beginRequest()
{
    // Inside the loop currentApiKey already belongs to the refused account, so a retry or a device
    // removal must not record it as the key to return to.
    if (!inDeviceLimitLoop())
        m_keyBeforeRequest = currentApiKey;
    // A count rather than a flag: with two requests under way, the first to end leaves isRunning()
    // true.
    ++m_running;
    Q_EMIT runningChanged();
    emitState(AuthState::loading());
}

void AuthBloc::endRequest()
{
    --m_running;
    Q_EMIT runningChanged();
}

void AuthBloc::abandonLoop()
{
    // With no loop open there is nothing to put back. This lets the destructor, closing and
    // dismissal all call here without overwriting the key of a completed sign-in.
    if (!m_keyBeforeLoop)
        return;
    currentApiKey = *m_keyBeforeLoop;
    m_keyBeforeLoop.reset();
}

void AuthBloc::onClosed()
{
    if (inDeviceLimitLoop())
        qCInfo(lcAuth) << "device limit: the sign-in screen closed; not signed in";
    abandonLoop();
}

void AuthBloc::emitError(const QString &message)
{
    emitState(AuthState::error(message));
}

// --- Sign-in ---

QCoro::Task<DataState<NoData>> AuthBloc::runRequest(Request call)
{
    // The holder may be destroyed during the await; endRequest() touches members and emits, so it
    // runs only if the holder still exists.
    QPointer<AuthBloc> self(this);
    beginRequest();
    DataState<NoData> result;
    try {
        QCoro::Task<DataState<NoData>> request = call();
        result = co_await std::move(request);
    } catch (const std::exception &e) {
        // Callers see a thrown exception as an ordinary error result and need no try block of
        // their own.
        result = DataError{exceptionText(e)};
    }
    if (self)
        endRequest();
    co_return result;
}

QCoro::Task<> AuthBloc::runSignIn(Request call)
{
    const auto alive = this->alive();
    // A QCoro task starts at once and runs to its first suspension, so beginRequest() has already
    // recorded m_keyBeforeRequest when the key is read below. Reading it after the await could
    // touch a destroyed holder.
    QCoro::Task<DataState<NoData>> request = runRequest(std::move(call));
    // The key to come back to should the holder go away meanwhile.
    const QString keyBefore = m_keyBeforeLoop.value_or(m_keyBeforeRequest);
    const DataState<NoData> result = co_await std::move(request);
    if (!alive) {
        // The screen is gone: a limit met on the way must not leave the refused account's key.
        if (result.isError() && result.message() == UserRepository::deviceLimitMessage())
            currentApiKey = keyBefore;
        // The holder is closed but still exists. Only the record is dropped: the key was either
        // put back just above or stays as the request left it.
        if (alive.self)
            m_keyBeforeLoop.reset();
        co_return;
    }
    if (result.isSuccess()) {
        qCInfo(lcAuth) << "signed in";
        // Must come before the state goes out: a listener may close the screen, and with the loop
        // still recorded onClosed() would put the old key over the new one.
        m_keyBeforeLoop.reset();
        emitState(AuthState::success());
        co_return;
    }
    QString message = result.message();
    co_await handleAuthFailure(std::move(message));
}

QCoro::Task<> AuthBloc::handleAuthFailure(QString message)
{
    const auto alive = this->alive();
    // The limit is recognised by its message text. Other failures, a failed retry included, end
    // the loop and show the error.
    if (message != UserRepository::deviceLimitMessage()) {
        abandonLoop();
        emitError(fallbackMessage(message));
        co_return;
    }
    // Only the first refusal records the key. If key A was current, the sign-in is refused and the
    // retry is refused again, A is still the one to return to.
    if (!m_keyBeforeLoop) {
        qCInfo(lcAuth) << "device limit: asking for the account's devices";
        m_keyBeforeLoop = m_keyBeforeRequest;
    }
    const QString keyBefore = *m_keyBeforeLoop;
    DataState<QList<Device>> devices;
    try {
        devices = co_await m_repository->getDevices();
    } catch (const std::exception &e) {
        devices = DataError{exceptionText(e)};
    }
    if (!alive) {
        // A closed holder can end its own loop; a destroyed one has no members left, so the local
        // copy is written back.
        if (alive.self)
            abandonLoop();
        else
            currentApiKey = keyBefore;
        co_return;
    }
    if (devices.isError()) {
        abandonLoop();
        emitError(fallbackMessage(devices.message()));
        co_return;
    }
    // An answer without data becomes an empty list, so the state is still sent.
    emitState(AuthState::deviceLimit(devices.data().value_or(QList<Device>{})));
}

QCoro::Task<> AuthBloc::onLoginWithUsername(AuthLoginWithUsernameEvent event)
{
    const QString username = event.username.trimmed();
    const QString password = event.password.trimmed();
    if (username.isEmpty() || password.isEmpty()) {
        emitError(missingCredentialsMessage());
        co_return;
    }
    // The trimmed texts are captured by value, so they stay valid for as long as the request holds
    // them.
    Request call = [this, username, password] { return withoutValue(m_repository->loginWithUsername(username, password)); };
    co_await runSignIn(std::move(call));
}

QCoro::Task<> AuthBloc::onLoginWithToken(AuthLoginWithTokenEvent event)
{
    // Hands back the inner task as it is; the token is moved into that coroutine's own frame.
    return signInWithToken(std::move(event.easyLoginToken), false);
}

QCoro::Task<> AuthBloc::onLoginWithGoogle(AuthLoginWithGoogleEvent event)
{
    return signInWithToken(std::move(event.idToken), true);
}

QCoro::Task<> AuthBloc::signInWithToken(QString token, bool google)
{
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty()) {
        const QString message = google ? missingGoogleTokenMessage() : invalidTokenMessage();
        emitError(message);
        co_return;
    }
    Request call;
    if (google)
        call = [this, trimmed] { return withoutValue(m_repository->loginWithGoogle(trimmed)); };
    else
        call = [this, trimmed] { return withoutValue(m_repository->loginWithToken(trimmed)); };
    co_await runSignIn(std::move(call));
}

QCoro::Task<> AuthBloc::onVerifyOtp(AuthVerifyOtpEvent event)
{
    const QString mobile = event.mobile.trimmed();
    const QString code = event.code.trimmed();
    if (!isValidOtp(code)) {
        emitError(invalidOtpMessage());
        co_return;
    }
    Request call = [this, mobile, code] { return withoutValue(m_repository->verifyOtp(mobile, code)); };
    co_await runSignIn(std::move(call));
}

QCoro::Task<> AuthBloc::onRegister(AuthRegisterEvent event)
{
    const QString email = event.email.trimmed();
    const QString username = event.username.trimmed();
    const QString password = event.password.trimmed();
    const QString mobile = event.mobile.trimmed();
    // The checks run in order and stop at the first failure, so one message is shown at a time.
    // The mobile number is checked only when one was given.
    if (username.isEmpty()) {
        emitError(missingUsernameMessage());
        co_return;
    }
    if (email.isEmpty()) {
        emitError(missingEmailMessage());
        co_return;
    }
    if (!isValidEmail(email)) {
        emitError(invalidEmailMessage());
        co_return;
    }
    if (!mobile.isEmpty() && !isValidPhone(mobile)) {
        emitError(invalidPhoneMessage());
        co_return;
    }
    Request call = [this, email, username, password, mobile] {
        return withoutValue(m_repository->registerUser(email, username, password, password, mobile));
    };
    co_await runSignIn(std::move(call));
}

// --- The other requests ---

QCoro::Task<> AuthBloc::onSendOtp(AuthSendOtpEvent event)
{
    const QString mobile = event.mobile.trimmed();
    if (!isValidPhone(mobile)) {
        emitError(invalidPhoneMessage());
        co_return;
    }
    const auto alive = this->alive();
    Request call = [this, mobile] { return m_repository->sendOtp(mobile); };
    const DataState<NoData> result = co_await runRequest(std::move(call));
    if (!alive)
        co_return;
    if (result.isError())
        emitError(fallbackMessage(result.message()));
    else
        emitState(AuthState::otpSent(mobile));
}

QCoro::Task<> AuthBloc::onDeleteDevice(AuthDeleteDeviceEvent event)
{
    const auto alive = this->alive();
    const int position = event.position;
    // Outside the loop the current key is the one to keep. It is copied now because the members
    // may be gone after the await.
    const QString keyBefore = m_keyBeforeLoop.value_or(currentApiKey);
    Request call = [this, position] { return m_repository->deleteDevice(position); };
    const DataState<NoData> result = co_await runRequest(std::move(call));
    // Tested before the closed case because no member may be touched here. Removing every device
    // leaves an empty key; any other outcome puts the earlier key back.
    if (!alive.self) {
        currentApiKey = position == -1 && result.isSuccess() ? QString() : keyBefore;
        co_return;
    }
    if (!alive) {
        abandonLoop();
        co_return;
    }
    if (result.isError()) {
        abandonLoop();
        emitError(fallbackMessage(result.message()));
        co_return;
    }
    // Every device signed out takes this application's session with it: no earlier key is left
    // to come back to.
    if (position == -1 && m_keyBeforeLoop)
        m_keyBeforeLoop = QString();
    // The loop stays open so that the repeated sign-in leaves the saved key alone. After -1 that
    // saved key is an empty string, which still counts as an open loop.
    emitState(AuthState::deviceDeleted());
}

QCoro::Task<> AuthBloc::onForgotPassword(AuthForgotPasswordEvent event)
{
    const QString email = event.email.trimmed();
    if (email.isEmpty()) {
        emitError(missingEmailMessage());
        co_return;
    }
    if (!isValidEmail(email)) {
        emitError(invalidEmailMessage());
        co_return;
    }
    const auto alive = this->alive();
    Request call = [this, email] { return m_repository->sendResetPasswordEmail(email); };
    const DataState<NoData> result = co_await runRequest(std::move(call));
    if (!alive)
        co_return;
    if (result.isError()) {
        emitError(fallbackMessage(result.message()));
        co_return;
    }
    // The server's own text is preferred; a blank one gives way to the fixed message.
    const QString message = result.message().trimmed();
    emitState(AuthState::forgotPasswordSent(message.isEmpty() ? resetLinkSentMessage() : message));
}
