#pragma once

// The key naming a game expects, from [keys] names= of the manifest chain.
enum class KeyScheme { xbox = 0, velmark = 1 };
