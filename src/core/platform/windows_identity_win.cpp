/*
 * Answers identity questions by comparing SIDs: those in process tokens with each other, or with
 * the owner in a file's security descriptor. Token SIDs are copied into byte vectors, so they
 * outlive the token handle, and an empty vector stands for a failed read. The checks turn such a
 * failure into false, so an unreadable identity does not count as a match.
 */
#include "platform/windows_identity.h"

#include <QDir>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace windows_identity {

namespace {

// One SID of a token (its user or its default owner), copied out.
std::vector<BYTE> tokenSid(HANDLE token, TOKEN_INFORMATION_CLASS kind)
{
    // This call is expected to fail and only reports the size needed; zero means there is nothing
    // to fetch.
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token, kind, buffer.data(), size, &size))
        return {};
    PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid
                                 : reinterpret_cast<TOKEN_OWNER *>(buffer.data())->Owner;
    if (!sid || !IsValidSid(sid))
        return {};
    // sid points into buffer, which is freed on return, so the caller gets a copy with storage of
    // its own.
    const DWORD length = GetLengthSid(sid);
    std::vector<BYTE> copy(length);
    if (!CopySid(length, copy.data(), sid))
        return {};
    return copy;
}

std::vector<BYTE> processSid(HANDLE process, TOKEN_INFORMATION_CLASS kind)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    std::vector<BYTE> sid = tokenSid(token, kind);
    CloseHandle(token);
    return sid;
}

// EqualSid needs two valid SIDs, so an empty vector or a null pointer is answered with false
// first.
bool sameSid(const std::vector<BYTE> &a, PSID b)
{
    return !a.empty() && b && IsValidSid(b) && EqualSid(const_cast<BYTE *>(a.data()), b);
}

} // namespace

QString userSid()
{
    std::vector<BYTE> sid = processSid(GetCurrentProcess(), TokenUser);
    if (sid.empty())
        return {};
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid.data(), &text))
        return {};
    const QString result = QString::fromWCharArray(text);
    // Windows allocated the text, so it is released with LocalFree, after the copy into result.
    LocalFree(text);
    return result;
}

unsigned long sessionId()
{
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return session;
}

bool isThisUsersProcess(unsigned long processId)
{
    DWORD session = 0;
    // The same user can be logged on twice: with this process in session 1, one in session 2 is
    // refused here.
    if (!ProcessIdToSessionId(processId, &session) || session != sessionId())
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return false; // a process we may not even inspect is not ours
    const std::vector<BYTE> theirs = processSid(process, TokenUser);
    CloseHandle(process);
    const std::vector<BYTE> ours = processSid(GetCurrentProcess(), TokenUser);
    return !theirs.empty() && sameSid(ours, const_cast<BYTE *>(theirs.data()));
}

bool isOwnedByThisUser(const QString &path)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(native.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor)
        != ERROR_SUCCESS)
        return false;
    const bool ours = sameSid(processSid(GetCurrentProcess(), TokenUser), owner)
                      || sameSid(processSid(GetCurrentProcess(), TokenOwner), owner);
    // owner points into descriptor, so both comparisons must be done before this.
    LocalFree(descriptor);
    return ours;
}

} // namespace windows_identity
