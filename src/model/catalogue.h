// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The constant catalogue behind every combo box: names in their fixed order and the byte
// each position stands for, the amp/pre-amp pairs, the input-code remapping tables and the
// HD 300/400 effect lists.

#include "model/deviceVariant.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace pm::catalogue {

// Lists, exactly as shown in the window.
const QStringList &ampList();        // 60 entries: 30 amps, then their " Pre" forms
const QStringList &cabList();        // 18 entries, the last is "No Cab"
const QStringList &micList();        // 8
const QStringList &guitarInZList();  // 9
const QStringList &source1List(InputFamily f); // input-1 list of a family (empty for None)
const QStringList &source2List(InputFamily f); // "Same" followed by the input-1 list
const QStringList &effectListHd300(); // 87
const QStringList &effectListHd400(); // 103

inline constexpr int kNoCabPosition = 17;

// The names the device itself gives the amps and cabs of these lists, position for position: a
// file's amp and cab blocks carry them, and `info` shows them ("Class A-30 TB Preamp" for the
// list's "Class A-30 TB Pre", "412 Greenback 30" for "4x12 Blackback 30"). Mics have one name.
const QStringList &ampDeviceNames(); // 60, parallel to ampList()
const QStringList &cabDeviceNames(); // 18, parallel to cabList()

// The position of `name` among the list's own texts and the device's names for them, without
// regard to case or to the kind of apostrophe; nullopt for a name of neither.
std::optional<int> ampNamed(const QString &name);
std::optional<int> cabNamed(const QString &name);
std::optional<int> micNamed(const QString &name);

// Byte (or code) at a list position; std::nullopt outside the list, and for "No Cab".
std::optional<std::uint8_t> ampByte(int position);
std::optional<std::uint8_t> cabByte(int position);
std::optional<std::uint8_t> micByte(int position);
std::optional<std::uint8_t> guitarInZByte(int position);
std::optional<std::uint8_t> source1Code(InputFamily f, int position);
std::optional<std::uint8_t> source2Code(InputFamily f, int position);

// Reverse lookups for display: the list position whose byte is `b`, or nullopt.
std::optional<int> ampPosition(std::uint8_t b);
std::optional<int> cabPosition(std::uint8_t b);   // never returns kNoCabPosition
std::optional<int> micPosition(std::uint8_t b);
std::optional<int> guitarInZPosition(std::uint8_t b);
// Name of input code `code` in family `f` ("Same" for 0 on input 2), or nullopt.
std::optional<QString> inputName(InputFamily f, std::uint8_t code, bool input2);

// Amp/pre-amp pairs (30 of them): the amp at position i and the pre-amp at 30 + i.
std::optional<std::uint8_t> preAmpOf(std::uint8_t ampByte);
std::optional<std::uint8_t> ampOf(std::uint8_t preAmpByte);

// The six input-code remapping tables.
enum class InputMap { Hd500ToDesktop, Hd500ToPro, DesktopToHd500, DesktopToPro, ProToHd500, ProToDesktop };
std::optional<std::uint8_t> remapInput(InputMap table, std::uint8_t code);
// The table for files moving from `from` to `to`; nullopt within one input family.
std::optional<InputMap> inputMapBetween(InputFamily from, InputFamily to);

} // namespace pm::catalogue
