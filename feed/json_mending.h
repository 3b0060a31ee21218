#pragma once

#include <cstddef>

// Rewrites in place, keeping its length, what in JSON text the parser refuses although a feed needs
// none of it, so that one such value costs the feed nothing but itself: an escaped lone surrogate
// ("\ud800" not followed by a low one, "\udc00" after none) becomes "\ufffd", and a number the
// parser cannot hold (one with an exponent, or of more than 20 characters) becomes "0" padded with
// spaces. Nothing else changes: text that is no JSON stays no JSON. One pass, no allocation.
void mendJsonText(char* text, std::size_t size);
