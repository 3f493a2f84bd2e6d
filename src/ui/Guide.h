#pragma once

#include <QString>
#include <QStringList>

class QLocale;

// The user's guide, guide.ja.html and guide.en.html, made from docs/guide.*.md when the program is built and
// installed beside it: in the program's folder on Windows (the zip, the setup program), in share/doc/velbrook on
// Linux (/usr/share/doc/velbrook from the Debian package), in the build tree's docs/ when run from there.
namespace ui::guide {

// "ja" where the user's first language is Japanese or none is set (the C locale), else "en": the two guides there
// are. For the system's locale, the languages the user chose for the system's texts.
QString Language(const QLocale& locale);

// The guide's file name in `language`: "guide.ja.html".
QString FileName(const QString& language);

// Where the guide in `language` is looked for, in turn, for the program in `programFolder`: the installed places
// first, then the build tree's.
QStringList Places(const QString& programFolder, const QString& language);

// The first of Places() that exists, or empty.
QString Find(const QString& programFolder, const QString& language);

// Where an installation puts it, for a box that says where it should be (native separators).
QString InstalledPlace(const QString& programFolder, const QString& language);

// The last lines of `velbrook --help` and of velbrook-cli's: where the guide is installed.
QString HelpLines();

} // namespace ui::guide
