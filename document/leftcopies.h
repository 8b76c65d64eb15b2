#pragma once

class QString;

// What to tell about the copies of a file's old bytes that a save writing into
// the file itself left beside it when it was cut short: where each is, its size
// and time; empty when there are none. They stay where they are; only the user
// removes them.
QString copiesLeftBesideNotice(const QString &path);
