#include "PostedString.h"
#include <mutex>
#include <set>

namespace {

// The texts made for posting and not yet taken. Any thread may post.
std::mutex g_postedLock;
std::set<const CString*>& Posted()
{
    static std::set<const CString*> posted;
    return posted;
}

} // namespace

CString* AfxMakePostedString(const CString& text)
{
    auto* posted = new CString(text);
    std::lock_guard<std::mutex> lock(g_postedLock);
    Posted().insert(posted);
    return posted;
}

CString* AfxTakePostedString(LPARAM lParam)
{
    auto* candidate = reinterpret_cast<CString*>(lParam);
    std::lock_guard<std::mutex> lock(g_postedLock);
    return Posted().erase(candidate) ? candidate : nullptr;
}
