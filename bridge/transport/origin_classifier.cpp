#include "bridge/transport/origin_classifier.h"

#include <utility>

namespace casement {

namespace {

bool is_http_or_https(Url const& url)
{
    return url.scheme() == "http" || url.scheme() == "https";
}

std::string localhost_subdomain(std::string_view scheme)
{
    return std::string(scheme) + ".localhost";
}

} // namespace

ErrorOr<OriginClassifier> OriginClassifier::create(
    std::string_view local_origin, std::optional<Url> frontend_address, std::vector<std::string> all_webview_schemes)
{
    auto origin = Url::parse(local_origin);
    if (origin.is_error())
        return Error::invalid_input("local origin " + std::string(local_origin) + " is not a valid URL: " + origin.error().message());

    OriginClassifier classifier;
    // Served over http(s), the local origin's host is already
    // "<scheme>.localhost"; served under its own scheme, it is reached over
    // http(s) under that same name.
    classifier.m_local_http_host
        = is_http_or_https(origin.value()) ? origin.value().hostname() : localhost_subdomain(origin.value().scheme());
    Url const& base = frontend_address ? *frontend_address : origin.value();
    classifier.m_base_scheme = base.scheme();
    classifier.m_base_host = base.hostname();
    classifier.m_base_port = base.port_or_default();
    for (auto const& scheme : all_webview_schemes)
        classifier.m_all_webview_hosts.push_back(localhost_subdomain(scheme));
    return classifier;
}

bool OriginClassifier::is_local(Url const& address) const
{
    std::string host = address.hostname();
    if (is_http_or_https(address)) {
        if (host == m_local_http_host)
            return true;
        for (auto const& scheme_host : m_all_webview_hosts) {
            if (host == scheme_host)
                return true;
        }
    }
    return address.scheme() == m_base_scheme && host == m_base_host && address.port_or_default() == m_base_port;
}

OriginClass OriginClassifier::classify(Url const& requesting_address) const
{
    if (is_local(requesting_address))
        return OriginClass::local();
    return OriginClass::remote(requesting_address);
}

} // namespace casement
