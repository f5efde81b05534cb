#pragma once
// The board's lists of recently used files: six slots, slot 0 the latest
// file, slots 1 to 5 the ones before it, newest first, kept in a section of
// the program ini file ("File List" for projects, "One Modem File List" for
// single modems) under "Latest" and "File1" to "File5".
//
// Paths are held and stored absolute, in the file system's own encoding, so
// what is read back names the same file.
#include <QString>
#include <array>

class IniFile;

class RecentFiles
{
public:
    static constexpr int Slots = 6;

    explicit RecentFiles(const QByteArray& section) : section_(section) {}

    const QByteArray& Section() const { return section_; }
    // Slot i (0 to 5); empty when not yet filled.
    const QString& Slot(int i) const { return slots_[size_t(i)]; }

    // Reads the six keys of the section; missing keys give empty slots.
    void Read(const IniFile& ini);
    // Makes path (made absolute) the latest file: its old entry, or else the
    // oldest one, drops out and the others move down. False when path was
    // already the latest (nothing changed, nothing needs writing).
    bool Update(const QString& path);
    // Writes the six keys in one write of the file; false, with nothing
    // changed, when a path is refused or the file could not be written.
    bool Write(IniFile& ini) const;

private:
    QByteArray section_;
    std::array<QString, Slots> slots_;
};
