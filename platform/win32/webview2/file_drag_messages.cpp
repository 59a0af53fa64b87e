#include "platform/win32/webview2/file_drag_messages.h"
#include "page/wire_format.h"
#include "platform/win32/win32_text.h"

#include <charconv>
#include <string>
#include <vector>

namespace casement::platform {

namespace {

// What the drop forwarder (page/file_drop_forwarder.js) posts begins with its
// prefix and one space.
bool has_file_drag_prefix(std::string_view text)
{
    return text.starts_with(wire::file_drag_message_prefix) && text.substr(wire::file_drag_message_prefix.size()).starts_with(' ');
}

// The words of `text` between single spaces; nothing when a word is empty.
std::optional<std::vector<std::string_view>> words_of(std::string_view text)
{
    std::vector<std::string_view> words;
    while (words.size() < 4) {
        size_t space = text.find(' ');
        auto word = text.substr(0, space);
        if (word.empty())
            return {};
        words.push_back(word);
        if (space == std::string_view::npos)
            return words;
        text.remove_prefix(space + 1);
    }
    return {};
}

// A pixel coordinate: a whole number, far beyond any screen at most.
std::optional<double> coordinate(std::string_view word)
{
    long value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < -1000000 || value > 1000000)
        return {};
    return static_cast<double>(value);
}

// The paths of the File objects a message carries, in their order.
std::vector<std::string> file_paths(ICoreWebView2WebMessageReceivedEventArgs* arguments)
{
    std::vector<std::string> paths;
    ComPtr<ICoreWebView2WebMessageReceivedEventArgs2> arguments2;
    ComPtr<ICoreWebView2ObjectCollectionView> objects;
    UINT32 count = 0;
    if (!arguments || FAILED(arguments->QueryInterface(IID_ICoreWebView2WebMessageReceivedEventArgs2, &arguments2)) || !arguments2
        || FAILED(arguments2->get_AdditionalObjects(&objects)) || !objects || FAILED(objects->get_Count(&count)))
        return paths;
    for (UINT32 index = 0; index < count; ++index) {
        ComPtr<IUnknown> object;
        ComPtr<ICoreWebView2File> file;
        LPWSTR path = nullptr;
        if (FAILED(objects->GetValueAtIndex(index, &object)) || !object || FAILED(object->QueryInterface(IID_ICoreWebView2File, &file))
            || !file || FAILED(file->get_Path(&path)) || !path)
            continue;
        if (*path)
            paths.push_back(wide_to_utf8(path));
        CoTaskMemFree(path);
    }
    return paths;
}

} // namespace

bool is_file_drag_message(std::string_view text)
{
    return has_file_drag_prefix(text);
}

std::optional<WindowEvent> read_file_drag_message(std::string_view text, ICoreWebView2WebMessageReceivedEventArgs* arguments)
{
    if (!is_file_drag_message(text))
        return {};
    text.remove_prefix(wire::file_drag_message_prefix.size() + 1);
    auto words = words_of(text);
    if (!words)
        return {};
    auto const& kind = (*words)[0];
    if (kind == "leave")
        return words->size() == 1 ? std::optional(WindowEvent { .kind = WindowEvent::Kind::DragLeft }) : std::nullopt;
    if (words->size() != 3)
        return {};
    auto x = coordinate((*words)[1]);
    auto y = coordinate((*words)[2]);
    if (!x || !y)
        return {};
    Position position { *x, *y };
    if (kind == "enter")
        // The page learns which files are dragged only when they are dropped.
        return WindowEvent { .kind = WindowEvent::Kind::DragEntered, .position = position };
    if (kind == "over")
        return WindowEvent { .kind = WindowEvent::Kind::DragOver, .position = position };
    if (kind != "drop")
        return {};
    auto paths = file_paths(arguments);
    if (paths.empty())
        return {};
    return WindowEvent { .kind = WindowEvent::Kind::DragDropped, .position = position, .paths = std::move(paths) };
}

} // namespace casement::platform
