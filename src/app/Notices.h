#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace q51
{

// Every notice the program can show a player: the panel's notice chip, the library's status line,
// the hints that stand in for something missing, and the one alert window. This table is their one
// home; the field manual quotes each of them (its test reads the table both ways), so a new notice
// is a row here and a sentence in the book.
enum class Notice
{
    // The panel's notice, after a pattern import.
    patternPlaced,
    fileTooLarge,
    couldNotReadFile,
    notAMidiFile,
    smpteTime,
    allSlotsFull,
    noNotes,
    // The panel's notice, when what the panel stores did not reach the disk or the settings are off.
    diskFull,
    readOnly,
    notSaved,
    settingsSetAside,
    settingsUnavailable,
    settingsReadOnly,
    soundDiskFull,
    soundReadOnly,
    soundNotKept,
    // The library's status line, for the cloud folder.
    filing,
    sending,
    nothingSavedYet,
    couldNotReadThatPatch,
    noCloudFolder,
    cloudFolderMissing,
    alreadyOnTheShelf,
    filed,
    couldNotFileIt,
    allAlreadyOnTheShelf,
    sentSomeFailed,
    sentAlreadyThere,
    // Hints: the empty user library, the part face's KEY drawer, the silent scope, an empty search.
    emptyLibrary,
    noScale,
    silentScope,
    silentScopeNarrow,
    nothingFound,
    tryAFaceplateName,
    // The alert window of the patch sheet's PNG export.
    pngNotSavedTitle,
    pngNotSaved,
    count
};

struct NoticeText
{
    Notice notice;
    // As printed; each "{}" stands for what is filled in when shown (a slot name, a count, a path).
    std::string_view text;
};

inline constexpr std::array noticeTable{
    NoticeText{Notice::patternPlaced, "PATTERN IN {}"},
    NoticeText{Notice::fileTooLarge, "THAT FILE IS TOO LARGE"},
    NoticeText{Notice::couldNotReadFile, "COULD NOT READ THAT FILE"},
    NoticeText{Notice::notAMidiFile, "NOT A MIDI FILE"},
    NoticeText{Notice::smpteTime, "NO SLOT FILLED: THAT FILE IS TIMED IN SMPTE FRAMES"},
    NoticeText{Notice::allSlotsFull, "NO SLOT FILLED: ALL 8 PATTERN SLOTS HOLD PATTERNS"},
    NoticeText{Notice::noNotes, "NO SLOT FILLED: NO NOTES IN THAT FILE"},
    NoticeText{Notice::diskFull, "COULD NOT SAVE \u2014 DISK FULL"},
    NoticeText{Notice::readOnly, "COULD NOT SAVE \u2014 FOLDER IS READ-ONLY"},
    NoticeText{Notice::notSaved, "COULD NOT SAVE"},
    NoticeText{Notice::settingsSetAside, "SETTINGS WERE DAMAGED \u2014 KEPT ASIDE, STARTED AFRESH"},
    NoticeText{Notice::settingsUnavailable, "COULD NOT OPEN THE SETTINGS \u2014 NOTHING WILL BE SAVED"},
    NoticeText{Notice::settingsReadOnly, "SETTINGS CAN'T BE WRITTEN \u2014 CHANGES WON'T BE KEPT"},
    // The sound on the panel, stored for the next start as it changes.
    NoticeText{Notice::soundDiskFull, "SOUND NOT KEPT \u2014 DISK FULL"},
    NoticeText{Notice::soundReadOnly, "SOUND NOT KEPT \u2014 FOLDER IS READ-ONLY"},
    NoticeText{Notice::soundNotKept, "SOUND NOT KEPT"},
    NoticeText{Notice::filing, "FILING\u2026"},
    NoticeText{Notice::sending, "SENDING\u2026"},
    NoticeText{Notice::nothingSavedYet, "NOTHING SAVED YET"},
    NoticeText{Notice::couldNotReadThatPatch, "COULD NOT READ THAT PATCH"},
    NoticeText{Notice::noCloudFolder, "NO CLOUD FOLDER SET"},
    NoticeText{Notice::cloudFolderMissing, "CLOUD FOLDER NOT FOUND"},
    NoticeText{Notice::alreadyOnTheShelf, "ALREADY ON THE SHELF"},
    NoticeText{Notice::filed, "FILED IN THE CLOUD FOLDER"},
    NoticeText{Notice::couldNotFileIt, "COULD NOT FILE IT"},
    NoticeText{Notice::allAlreadyOnTheShelf, "ALL {} ALREADY ON THE SHELF"},
    NoticeText{Notice::sentSomeFailed, "SENT {} \u00B7 {} FAILED"},
    NoticeText{Notice::sentAlreadyThere, "SENT {} \u00B7 {} ALREADY THERE"},
    NoticeText{Notice::emptyLibrary, "SAVED PATCHES LAND HERE"},
    NoticeText{Notice::noScale, "PICK A SCALE TO LIGHT THE KEYBED"},
    NoticeText{Notice::silentScope, "PLAY A KEY \u00B7 THIS LINE IS THE SOUND, LIVE"},
    NoticeText{Notice::silentScopeNarrow, "PLAY A KEY"},
    NoticeText{Notice::nothingFound, "NOTHING IN THE BOOK SAYS \u201C{}\u201D"},
    NoticeText{Notice::tryAFaceplateName, "Try a name off the faceplate: {}."},
    NoticeText{Notice::pngNotSavedTitle, "PNG not saved"},
    NoticeText{Notice::pngNotSaved, "The patch sheet could not be written to {}"},
};

// Each row sits at its notice's place, so a notice finds its text by index.
consteval bool noticeTableInOrder()
{
    if (noticeTable.size() != static_cast<std::size_t>(Notice::count)) return false;
    for (std::size_t i = 0; i < noticeTable.size(); ++i)
        if (static_cast<std::size_t>(noticeTable[i].notice) != i) return false;
    return true;
}
static_assert(noticeTableInOrder(), "one row per notice, in the order of the enum");

constexpr std::string_view noticeText(Notice notice)
{
    return noticeTable[static_cast<std::size_t>(notice)].text;
}

// The notice with each "{}" replaced by the next of `values`; a "{}" left over stays as written.
std::string noticeText(Notice notice, std::initializer_list<std::string_view> values);

} // namespace q51
