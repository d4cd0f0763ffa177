#pragma once
// Where users report problems and find help. Defined once; the About window shows both.

namespace pm {

inline constexpr char kContactEmail[] = "patchmorph@example.org";
inline constexpr char kProjectWebAddress[] = "https://patchmorph.example.org";

} // namespace pm
