#pragma once

// Window operations by label. The GTK implementation performs them on the main loop; callers on other
// threads need not hop themselves. Operations on a label that has no window do nothing.

#include <string>

namespace quorix_lib::framework {

class WindowService {
  public:
    virtual ~WindowService() = default;

    virtual bool exists(const std::string& label) = 0;
    virtual void show(const std::string& label) = 0;
    virtual void hide(const std::string& label) = 0;
    virtual void focus(const std::string& label) = 0;
    // Asks to close: the page may handle the request before the window goes.
    virtual void request_close(const std::string& label) = 0;
    // Closes at once, without asking the page.
    virtual void destroy(const std::string& label) = 0;
    // The page took a close request and is asking the user about it: the window stays for as long as its
    // page goes on answering, and closes when the page dies or stops answering meanwhile. Taken only while
    // a close request is pending (sent to the page, and neither let through nor released); answers whether
    // it was taken. Main thread only.
    virtual bool hold_close(const std::string& label) {
        (void)label;
        return false;
    }
    // The user chose to stay: the close request is over and the window simply stays.
    virtual void release_close(const std::string& label) { (void)label; }
    // The window's page has reported that it is up and working.
    virtual void page_ready(const std::string& label) { (void)label; }
    // What the window's page said it holds that a restart of it or a close would lose: unsaved changes, and
    // long work under way (an import or an open of a large design, during which it may not answer for a while).
    virtual void set_page_holds(const std::string& label, bool unsaved, bool at_work) {
        (void)label;
        (void)unsaved;
        (void)at_work;
    }
    // Whether a recovery copy of the page's unsaved design is on disk now (the shell's recovery store says so).
    virtual void set_recovery_copy_kept(const std::string& label, bool kept) {
        (void)label;
        (void)kept;
    }
    virtual void minimize(const std::string& label) = 0;
    virtual void maximize(const std::string& label) = 0;
    virtual void unmaximize(const std::string& label) = 0;
    virtual void toggle_maximize(const std::string& label) = 0;
    // Answers on the main thread only.
    virtual bool is_maximized(const std::string& label) = 0;
    virtual bool is_visible(const std::string& label) = 0;
};

} // namespace quorix_lib::framework
