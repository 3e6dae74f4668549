/*
 * Defines the constant word table that both list windows read by index. The browser shows it in
 * this order, while the dictionary sorts a copy, so indices here stay fixed. The blank entry 0
 * lets a word's number be its index. The order is alphabetical, except that a longer word comes
 * before one it begins with: "blackboard" before "black", "pencil-box" before "pencil" before
 * "pen". The array's size comes from WordCount: a row too many does not compile, but a row too few
 * leaves an empty last entry, so change both together. Keep the Ukrainian words distinct, as the
 * dictionary's sort relies on it.
 */
#include "words/word_list.h"

// A const at namespace scope is private to its own source file unless declared extern; the
// declarations in the header included above are what let other files link to this string and to
// WordList. The header repeats the value in a comment, so change the two together. For the table
// below, the longest words fill their capacities: "stand still" has 11 characters and "сиди
// спокійно" 13. A browser row takes at most 14 + 5 + 13 = 32 of the window's 34 columns, a
// dictionary row 15 + 5 + 11 = 31, so longer words need those widths checked too.
const CountedString ProgramVersion = "1.09g"_cp;

// clang-format off
const std::array<WordPair, WordCount + 1> WordList = {{
  //    English            Ukrainian
  {{}, {}},  // no entry 0
  {"above"_cp,        "над"_cp},  // 1
  {"apple"_cp,        "яблуко"_cp},  // 2
  {"arm-chair"_cp,    "крісло"_cp},  // 3
  {"bad"_cp,          "поганий"_cp},  // 4
  {"bag"_cp,          "портфель"_cp},  // 5
  {"ball"_cp,         "м'яч"_cp},  // 6
  {"bed"_cp,          "ліжко"_cp},  // 7
  {"bench"_cp,        "лавка"_cp},  // 8
  {"berry"_cp,        "ягода"_cp},  // 9
  {"big"_cp,          "великий"_cp},  // 10
  {"bird"_cp,         "пташка"_cp},  // 11
  {"blackboard"_cp,   "класна дошка"_cp},  // 12
  {"black"_cp,        "чорний"_cp},  // 13
  {"book"_cp,         "книга"_cp},  // 14
  {"boot"_cp,         "черевик"_cp},  // 15
  {"box"_cp,          "коробка"_cp},  // 16
  {"boy"_cp,          "хлопчик"_cp},  // 17
  {"brown"_cp,        "коричневий"_cp},  // 18
  {"bus"_cp,          "автобус"_cp},  // 19
  {"cake"_cp,         "тістечко"_cp},  // 20
  {"candy"_cp,        "цукерка"_cp},  // 21
  {"can"_cp,          "можу"_cp},  // 22
  {"cap"_cp,          "кепка"_cp},  // 23
  {"car"_cp,          "машина"_cp},  // 24
  {"cat"_cp,          "кіт"_cp},  // 25
  {"chair"_cp,        "стілець"_cp},  // 26
  {"cherry"_cp,       "вишня"_cp},  // 27
  {"children"_cp,     "діти"_cp},  // 28
  {"child"_cp,        "дитина"_cp},  // 29
  {"clean"_cp,        "чистий"_cp},  // 30
  {"clock"_cp,        "годинник"_cp},  // 31
  {"cold"_cp,         "холодний"_cp},  // 32
  {"colour"_cp,       "колір"_cp},  // 33
  {"corner"_cp,       "куток"_cp},  // 34
  {"cup"_cp,          "чашка"_cp},  // 35
  {"dark"_cp,         "темний"_cp},  // 36
  {"day-book"_cp,     "щоденник"_cp},  // 37
  {"desk"_cp,         "парта"_cp},  // 38
  {"dirty"_cp,        "брудний"_cp},  // 39
  {"doctor"_cp,       "лікар"_cp},  // 40
  {"dog"_cp,          "собака"_cp},  // 41
  {"doll"_cp,         "лялька"_cp},  // 42
  {"door"_cp,         "двері"_cp},  // 43
  {"dress"_cp,        "сукня"_cp},  // 44
  {"duster"_cp,       "ганчірка"_cp},  // 45
  {"egg"_cp,          "яйце"_cp},  // 46
  {"eight"_cp,        "вісім"_cp},  // 47
  {"family"_cp,       "сім'я"_cp},  // 48
  {"five"_cp,         "п'ять"_cp},  // 49
  {"flag"_cp,         "прапор"_cp},  // 50
  {"flat"_cp,         "квартира"_cp},  // 51
  {"floor"_cp,        "підлога"_cp},  // 52
  {"flower"_cp,       "квітка"_cp},  // 53
  {"fork"_cp,         "виделка"_cp},  // 54
  {"form"_cp,         "клас"_cp},  // 55
  {"four"_cp,         "чотири"_cp},  // 56
  {"fox"_cp,          "лисиця"_cp},  // 57
  {"girl"_cp,         "дівчина"_cp},  // 58
  {"good"_cp,         "добрий"_cp},  // 59
  {"green"_cp,        "зелений"_cp},  // 60
  {"grey"_cp,         "сірий"_cp},  // 61
  {"hand"_cp,         "рука"_cp},  // 62
  {"happy"_cp,        "щасливий"_cp},  // 63
  {"hat"_cp,          "капелюх"_cp},  // 64
  {"have"_cp,         "маю"_cp},  // 65
  {"her"_cp,          "її"_cp},  // 66
  {"he"_cp,           "він"_cp},  // 67
  {"his"_cp,          "його"_cp},  // 68
  {"house"_cp,        "будинок"_cp},  // 69
  {"jam"_cp,          "варення"_cp},  // 70
  {"jump"_cp,         "стрибати"_cp},  // 71
  {"kitten"_cp,       "кошеня"_cp},  // 72
  {"lake"_cp,         "озеро"_cp},  // 73
  {"lamp"_cp,         "лампа"_cp},  // 74
  {"left"_cp,         "лівий"_cp},  // 75
  {"leg"_cp,          "нога"_cp},  // 76
  {"letter"_cp,       "лист"_cp},  // 77
  {"light"_cp,        "світлий"_cp},  // 78
  {"like"_cp,         "подобаться"_cp},  // 79
  {"lip"_cp,          "губа"_cp},  // 80
  {"long"_cp,         "довгий"_cp},  // 81
  {"many"_cp,         "богато"_cp},  // 82
  {"man"_cp,          "людина"_cp},  // 83
  {"map"_cp,          "карта"_cp},  // 84
  {"men"_cp,          "чоловіки"_cp},  // 85
  {"me"_cp,           "мені"_cp},  // 86
  {"middle"_cp,       "середина"_cp},  // 87
  {"my"_cp,           "мій"_cp},  // 88
  {"name"_cp,         "ім'я"_cp},  // 89
  {"nine"_cp,         "дев'ять"_cp},  // 90
  {"not"_cp,          "не"_cp},  // 91
  {"nut"_cp,          "горіх"_cp},  // 92
  {"one"_cp,          "один"_cp},  // 93
  {"open"_cp,         "відкривати"_cp},  // 94
  {"our"_cp,          "наш"_cp},  // 95
  {"park"_cp,         "парк"_cp},  // 96
  {"pencil-box"_cp,   "пенал"_cp},  // 97
  {"pencil"_cp,       "олівець"_cp},  // 98
  {"pen"_cp,          "ручка"_cp},  // 99
  {"picture"_cp,      "картина"_cp},  // 100
  {"pig"_cp,          "порося"_cp},  // 101
  {"plate"_cp,        "тарілка"_cp},  // 102
  {"please"_cp,       "будь-ласка"_cp},  // 103
  {"pointer"_cp,      "указка"_cp},  // 104
  {"pond"_cp,         "ставок"_cp},  // 105
  {"puppy"_cp,        "цуценя"_cp},  // 106
  {"quickly"_cp,      "швидко"_cp},  // 107
  {"rabbit"_cp,       "кролик"_cp},  // 108
  {"raining"_cp,      "дощ"_cp},  // 109
  {"read"_cp,         "читати"_cp},  // 110
  {"red"_cp,          "червоний"_cp},  // 111
  {"right"_cp,        "правий"_cp},  // 112
  {"river"_cp,        "річка"_cp},  // 113
  {"room"_cp,         "кімната"_cp},  // 114
  {"rosy"_cp,         "рожевий"_cp},  // 115
  {"scarf"_cp,        "шарф"_cp},  // 116
  {"school"_cp,       "школа"_cp},  // 117
  {"sea"_cp,          "море"_cp},  // 118
  {"seven"_cp,        "сім"_cp},  // 119
  {"shelf"_cp,        "полиця"_cp},  // 120
  {"she"_cp,          "вона"_cp},  // 121
  {"shirt"_cp,        "сорочка"_cp},  // 122
  {"shop"_cp,         "магазин"_cp},  // 123
  {"short"_cp,        "короткий"_cp},  // 124
  {"show me"_cp,      "покажи мені"_cp},  // 125
  {"shut"_cp,         "закривати"_cp},  // 126
  {"sit still"_cp,    "сиди спокійно"_cp},  // 127
  {"six"_cp,          "шість"_cp},  // 128
  {"skirt"_cp,        "спідниця"_cp},  // 129
  {"small"_cp,        "маленький"_cp},  // 130
  {"speak"_cp,        "говорити"_cp},  // 131
  {"spoon"_cp,        "ложка"_cp},  // 132
  {"squirrel"_cp,     "білка"_cp},  // 133
  {"stand still"_cp,  "стій спокійно"_cp},  // 134
  {"stand up"_cp,     "встати"_cp},  // 135
  {"stick"_cp,        "палиця"_cp},  // 136
  {"street"_cp,       "вулиця"_cp},  // 137
  {"table"_cp,        "стіл"_cp},  // 138
  {"tall"_cp,         "високий"_cp},  // 139
  {"teacher"_cp,      "вчитель"_cp},  // 140
  {"ten"_cp,          "десять"_cp},  // 141
  {"that"_cp,         "той, та, те"_cp},  // 142
  {"there"_cp,        "там"_cp},  // 143
  {"this"_cp,         "цей, ця, це"_cp},  // 144
  {"three"_cp,        "три"_cp},  // 145
  {"too"_cp,          "також"_cp},  // 146
  {"town"_cp,         "місто"_cp},  // 147
  {"toy"_cp,          "іграшка"_cp},  // 148
  {"tram"_cp,         "трамвай"_cp},  // 149
  {"tree"_cp,         "дерево"_cp},  // 150
  {"two"_cp,          "два"_cp},  // 151
  {"under"_cp,        "під"_cp},  // 152
  {"wall"_cp,         "стіна"_cp},  // 153
  {"warm"_cp,         "теплий"_cp},  // 154
  {"weather"_cp,      "погода"_cp},  // 155
  {"well"_cp,         "добре"_cp},  // 156
  {"we"_cp,           "ми"_cp},  // 157
  {"what"_cp,         "який"_cp},  // 158
  {"where"_cp,        "де, куди"_cp},  // 159
  {"whom"_cp,         "кого"_cp},  // 160
  {"window"_cp,       "вікно"_cp},  // 161
  {"woman"_cp,        "жінка"_cp},  // 162
  {"women"_cp,        "жінки"_cp},  // 163
  {"wood"_cp,         "ліс"_cp},  // 164
  {"yard"_cp,         "подвір'я"_cp},  // 165
  {"yellow"_cp,       "жовтий"_cp},  // 166
  {"your"_cp,         "твій"_cp},  // 167
  {"you"_cp,          "ви"_cp},  // 168
  {"zoo"_cp,          "зоопарк"_cp},  // 169
}};
// clang-format on
