#!/usr/bin/env bash
# Brings i18n/i18n_en.ts and i18n/i18n_zh.ts in step with the scene (qml/) and the C++
# sources: lupdate adds each new text as unfinished and drops each text that has left the
# sources (-no-obsolete). A dropped translation is not lost: it is kept in the phrase book
# beside the file (i18n/i18n_<lang>.qph, by context) and comes back when its text returns in
# the same document. The English file holds only texts not written in English (the sources
# are English and are shown as written).
#
# At the end every entry that still needs a translator is listed; translate it in Qt Linguist
# (linguist i18n/i18n_zh.ts, with the phrase book open for proposals) or in the file itself,
# and remove its type="unfinished".
#
# Usage: scripts/update-translations.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
memory=(python3 "$root/scripts/translation-memory.py")
sources=(qml app model midi firmware i18n ui)

for language in en zh; do
    ts="i18n/i18n_$language.ts"
    book="i18n/i18n_$language.qph"
    "${memory[@]}" remember "$ts" "$book"
    lupdate -silent -I "$root" -locations none -no-obsolete "${sources[@]}" -ts "$ts"
    "${memory[@]}" recall "$ts" "$book"
    if [ "$language" = en ]; then
        "${memory[@]}" drop-english-sources "$ts"
    fi
    # Back into lupdate's own layout, so that a later lupdate run changes nothing.
    lconvert -locations none -i "$ts" -o "$ts"
done

"${memory[@]}" report i18n/i18n_en.ts i18n/i18n_zh.ts
