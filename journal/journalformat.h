#pragma once

#include "journalentry.h"

#include <QByteArray>

// One journal file: a line that says what it is, the sizes of its two parts,
// the fields (a QDataStream of Qt 6.4), the text, and a CRC-32 of both parts,
// so that a file cut short or damaged is told from a good one:
//
//     "VESKOR JOURNAL 1\n" | fields size (u32 BE) | text size (u64 BE) | fields | text | CRC-32 (u32 BE)
//
// The fields: path, caption (QString), encoding, declared (qint8, -1 for
// none), bom (bool), stamp (QByteArray, FileStamp::toBytes), changed (qint64 ms
// since the epoch, UTC), hidden bytes (qint64: what a save would cut of a file
// read up to its NUL), text form (qint8): 1 when the text is in Windows-1251
// with LF for U+2029 (where it holds nothing else), 0 when in UTF-8.
namespace JournalFormat {

QByteArray encode(const JournalEntry &entry);

enum class Fault {
    None,
    NotOurs, // does not start as a journal of this format does
    Cut, // shorter than its sizes say
    Damaged, // the sizes or the checksum do not agree, or a field makes no sense
};

struct Decoded
{
    Fault fault = Fault::NotOurs;
    JournalEntry entry; // when fault is None
};

Decoded decode(const QByteArray &bytes);

}
