#pragma once

#include <QByteArray>

#include <sys/stat.h>

// What other names and users see of a file besides its bytes: owner, group,
// mode, ACL and extended attributes. A file that replaces another takes all of
// them over, or the replace is not made.
namespace FileIdentity {

// Gives the new file open as `toFd` the identity of the one open as `fromFd`,
// whose status is `original`; the names are for messages only, so that no
// link put in place of either can lead the copying elsewhere. False when any
// part cannot be carried over by this saver.
bool carry(const QByteArray &from, int fromFd, const struct stat &original, const QByteArray &to, int toFd);

// Sets the mode bits of `original` on `fd` again and checks that they hold:
// writing drops setuid and setgid for a saver without the right to keep them.
bool keepMode(int fd, const struct stat &original);

}
