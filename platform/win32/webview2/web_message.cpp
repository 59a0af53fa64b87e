#include "platform/win32/webview2/web_message.h"
#include "platform/win32/win32_text.h"

namespace casement::platform {

std::optional<WebMessage> read_web_message(ICoreWebView2WebMessageReceivedEventArgs* arguments)
{
    LPWSTR source = nullptr;
    if (!arguments || FAILED(arguments->get_Source(&source)))
        return std::nullopt;
    WebMessage message;
    message.document_address = wide_to_utf8(source ? source : L"");
    CoTaskMemFree(source);
    LPWSTR text = nullptr;
    if (FAILED(arguments->TryGetWebMessageAsString(&text)) || !text)
        return std::nullopt;
    message.text = wide_to_utf8(text);
    CoTaskMemFree(text);
    return message;
}

} // namespace casement::platform
