#pragma once

// The main window as designed, in twips relative to each control's container.
// The window reads this table; the tests hold the designed values themselves,
// so that a wrong value here shows.
namespace hexlore::layout {

struct ControlSpec {
    const char *name;      // object name
    const char *container; // object name of the parent
    int left, top, width, height;
    const char *caption; // as shown (mnemonics aside); nullptr: none
    bool enabled;
};

inline constexpr int kClientWidth = 8220;
inline constexpr int kClientHeight = 3885;
// Where the client area sits when no placement has been stored.
inline constexpr int kDesignedLeft = 1860;
inline constexpr int kDesignedTop = 2280;
// Height of the index tab's strip of tabs, above its pages.
inline constexpr int kTabStripHeight = 330;

inline constexpr ControlSpec kControls[] = {
    {"VideoSoftElastic1", "frmMain", 0, 0, 8220, 3885, nullptr, true},
    {"VideoSoftElastic2", "VideoSoftElastic1", -30, -30, 3495, 3915, nullptr, true},
    {"cmdDone", "VideoSoftElastic1", 780, 3450, 1785, 405, "Done", true},
    {"tabMain", "VideoSoftElastic1", 3360, 0, 4875, 3885, nullptr, true},
    {"vseTab(0)", "tabMain", 45, 330, 4785, 3510, nullptr, true},
    {"cmdNews(0)", "vseTab(0)", 870, 390, 3075, 435, "Start Hexlore", true},
    {"cmdNews(1)", "vseTab(0)", 870, 960, 3075, 435, "Download New Issue", true},
    {"cmdNews(2)", "vseTab(0)", 870, 1530, 3075, 435, "Order/Renew Your Subscription", true},
    {"cmdNews(3)", "vseTab(0)", 870, 2130, 3075, 435, "Order Hexlore Book", true},
    {"vseTab(1)", "tabMain", 45, 330, 4785, 3510, nullptr, true},
    {"vseTab(2)", "vseTab(1)", 0, 0, 4785, 3510, nullptr, true},
    {"cmdEMail(0)", "vseTab(2)", 870, 390, 3015, 465, "Hexlore E-Mail", true},
    {"cmdEMail(1)", "vseTab(2)", 870, 1020, 3015, 465, "User Information Form", true},
    {"vseTab(3)", "tabMain", 345, 330, 4785, 3510, nullptr, true},
    {"cmdCustom(0)", "vseTab(3)", 960, 270, 3015, 465, "Glyphbox", false},
    {"cmdCustom(1)", "vseTab(3)", 960, 840, 3015, 465, "Quillnote", false},
};

// Tab captions as stored ("&&" shows as one "&").
inline constexpr const char *kTabCaptions[] = {"Newsletter", "E-Mail && Forms", "Custom Programs"};

} // namespace hexlore::layout
