#pragma once
// A window that records the worker's posts (WM_LOGGER_STATUS and WM_LOGGER_NOTIFY) in the order the user-interface
// thread handled them, with the thread that handled each.

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Messages.h"
#include "platform/Thread.h"
#include "platform/Window.h"

namespace test_support {

class CRecordingWnd : public CWnd {
public:
    typedef std::pair<WPARAM, LPARAM> Code; ///< a post's code and detail
    struct Post {
        UINT message; ///< WM_LOGGER_STATUS or WM_LOGGER_NOTIFY
        WPARAM code;
        LPARAM detail;
        DWORD thread; ///< the thread that handled it
    };

    std::vector<Code> m_status; ///< WM_LOGGER_STATUS
    std::vector<Code> m_notify; ///< WM_LOGGER_NOTIFY
    std::vector<Post> m_posts;  ///< both

    /// How many status posts had this code and detail.
    int Status(WPARAM code, LPARAM detail) const
    {
        return static_cast<int>(std::count(m_status.begin(), m_status.end(), Code(code, detail)));
    }
    /// How many status posts had this code, whatever their detail.
    int StatusCode(WPARAM code) const
    {
        return static_cast<int>(
            std::count_if(m_status.begin(), m_status.end(), [code](const Code& c) { return c.first == code; }));
    }
    bool Saw(WPARAM code, LPARAM detail) const { return Status(code, detail) > 0; }
    /// How many notices had this code and detail.
    int Notice(WPARAM code, LPARAM detail) const
    {
        return static_cast<int>(std::count(m_notify.begin(), m_notify.end(), Code(code, detail)));
    }
    /// True when the status posts hold these codes in this order (others may come between them).
    bool InOrder(const std::vector<Code>& codes) const
    {
        size_t k = 0;
        for (const Code& c : m_status)
            if (k < codes.size() && c == codes[k])
                ++k;
        return k == codes.size();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_LOGGER_STATUS && message != WM_LOGGER_NOTIFY)
            return CWnd::WindowProc(message, wParam, lParam);
        (message == WM_LOGGER_STATUS ? m_status : m_notify).emplace_back(wParam, lParam);
        m_posts.push_back({message, wParam, lParam, GetCurrentThreadId()});
        return 0;
    }
};

} // namespace test_support
