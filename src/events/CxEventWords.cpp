/*
 * Reads an event's words by position from a linked list and as floats; text that is not a number
 * parses as 0, so only missing words, infinities and NaN give the fallback.
 */
#include "events/CxEventWords.h"

#include <cmath>
#include <cstdlib>

const char* EventWord(CxLinkedList<CxString>& words, int index)
{
    auto* node = words.GetHead();
    for (int i = 0; node && i < index; ++i) node = node->next;
    return node ? node->value.Text() : nullptr;
}

float EventNumber(CxLinkedList<CxString>& words, int index, float fallback)
{
    const char* word = EventWord(words, index);
    if (!word) return fallback;
    float v = std::strtof(word, nullptr);
    return std::isfinite(v) ? v : fallback;
}
