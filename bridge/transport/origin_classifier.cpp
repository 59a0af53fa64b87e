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
    std::string_view local_origin, std::optional<Url> frontend_address, std::vector<std::string> all_web_view_schemes)
{
    auto origin = Url::parse(local_origin);
    if (origin.is_error())
        return Error::invalid_input("local origin " + std::string(local_origin) + " is not a valid URL: " + origin.error().message());

    OriginClassifier classifier;
    Url const& base = frontend_address ? *frontend_address : origin.value();
    classifier.m_base_scheme = base.scheme();
    classifier.m_base_host = base.hostname();
    classifier.m_base_port = base.port_or_default();
    // Only a web view that maps its schemes onto http(s) serves anything
    // under "<scheme>.localhost". Where the schemes keep their own names, such
    // a host is whatever listens on the loopback interface (the engine
    // resolves every "*.localhost" name there), so nothing under it is local.
    if (!is_http_or_https(origin.value()))
        return classifier;
    classifier.m_local_http_host = origin.value().hostname();
    for (auto const& scheme : all_web_view_schemes)
        classifier.m_all_web_view_hosts.push_back(localhost_subdomain(scheme));
    return classifier;
}

bool OriginClassifier::is_local(Url const& address) const
{
    std::string const& host = address.hostname();
    if (is_http_or_https(address) && !m_local_http_host.empty()) {
        if (host == m_local_http_host)
            return true;
        for (auto const& scheme_host : m_all_web_view_hosts) {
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
