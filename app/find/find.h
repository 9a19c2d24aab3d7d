// The caller's search at the menu (Find = on in TAVLIN.CFG): F asks
// "Find what? ", the topics holding the words become a catalogue of their
// own shown with the menu's pages, highlight and keys under the header
// "Topics with: WORDS"; [E] there goes back to the catalogue, page and
// highlight the caller left, F searches the same catalogues again, and a
// topic chosen opens at its first matching line.
//
// app/find/ includes app/door/ and app/library/; the door reaches the search
// only through the menu key and viewer marker that AddSearchToMenu wires in.
#pragma once

#include <string>

// Adds F to the menu's keys (on offer with Find = on, and always in the
// results); the start-up calls it once.
void AddSearchToMenu();

// F on a menu page: asks for the words and searches every topic reachable
// from the catalogue the menu was loaded from. True when topics were found
// (they wait for BrowseResults); otherwise the caller was told (an empty
// answer says nothing) and the page on screen is to be drawn again.
bool AskAndSearch();

// Shows the topics the last AskAndSearch found as a menu of their own until
// the caller goes back with [E] (or leaves the door from the viewer, which
// sets LeaveFlag); a new search there replaces them. The catalogue, page
// and highlight of the menu are as they were when it returns.
void BrowseResults();

// Opens entry `entry` of the results on screen in the viewer, at its first
// matching line for ANSI callers, with F there jumping to the next one.
void ShowFoundTopic(int entry);
