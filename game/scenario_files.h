// The two scenarios' data files, by the names the game opens them with.
#pragma once

constexpr const char* FIRST_MAP = "maps\\boommap.txt";
constexpr const char* FIRST_FRIENDLY_ROSTER = "chars\\boomfriendly.txt";
constexpr const char* FIRST_ENEMY_ROSTER = "chars\\boomenemy.txt";
constexpr const char* SECOND_MAP = "maps\\newmap.txt";
constexpr const char* SECOND_FRIENDLY_ROSTER = "chars\\friendly.txt";
constexpr const char* SECOND_ENEMY_ROSTER = "chars\\enemy.txt";

// Every map and roster a match may read; a match record names each with a hash of its contents.
constexpr const char* SCENARIO_DATA_FILES[] = {FIRST_MAP,  FIRST_FRIENDLY_ROSTER,
                                               FIRST_ENEMY_ROSTER, SECOND_MAP,
                                               SECOND_FRIENDLY_ROSTER, SECOND_ENEMY_ROSTER};
