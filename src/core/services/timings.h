#pragma once

// How long the interface waits before its timed steps, in milliseconds. The
// container holds the one value the program uses; tests set theirs on their
// container (a long wait keeps a tour away, zero plays it at once).
struct Timings {
    // Before a page's guided tour starts, once the page has settled.
    int projectsTourDelayMs = 300;
    int accountTourDelayMs = 300;
    int settingsTourDelayMs = 500;
    int drawerTourDelayMs = 500;
    int catalogueTourDelayMs = 300;
    // Between two asks of the server while a sign-in through MAX waits.
    int maxAuthPollMs = 2000;
    // After a speed-dial entry is tapped, before its action runs (the menu closes first).
    int speedDialActionDelayMs = 500;
    // How long a press on the assistant's microphone lasts before it counts as a hold.
    int longPressMs = 500;
};
