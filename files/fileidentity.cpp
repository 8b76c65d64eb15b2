#include "fileidentity.h"

#include <acl/libacl.h>
#include <attr/libattr.h>

#include <unistd.h>

bool FileIdentity::keepMode(int fd, const struct stat &original)
{
    constexpr mode_t modeBits = 07777;
    struct stat now {};
    if (::fchmod(fd, original.st_mode & modeBits) != 0 || ::fstat(fd, &now) != 0)
        return false;
    // The system drops setgid silently where the saver may not set it.
    return (now.st_mode & modeBits) == (original.st_mode & modeBits) && now.st_uid == original.st_uid
        && now.st_gid == original.st_gid;
}

bool FileIdentity::carry(const QByteArray &from, int fromFd, const struct stat &original, const QByteArray &to, int toFd)
{
    // The owner first: changing it clears setuid and setgid, which keepMode sets last.
    if (::fchown(toFd, original.st_uid, original.st_gid) != 0)
        return false;
    // The same copies `cp --preserve=mode,xattr` makes; the ACL entries are copied with the mode.
    if (::perm_copy_fd(from.constData(), fromFd, to.constData(), toFd, nullptr) != 0)
        return false;
    if (::attr_copy_fd(from.constData(), fromFd, to.constData(), toFd, nullptr, nullptr) != 0)
        return false;
    return keepMode(toFd, original);
}
