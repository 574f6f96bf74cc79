#pragma once

#include <QStringView>
#include <QUrl>
#include <optional>

// The one reading of a link text, shared by the type detector and every use of a link clip (its
// host, its actions, its preview, opening it, fetching its page), so that a link the detector
// accepts is never refused later. Links are really copied with characters a URL may not hold bare
// ("|", "{}", a lone "%"): QUrl's tolerant mode takes them percent-encoded, and the encoded form
// (QUrl::toEncoded) is what goes to the browser or the network.
namespace LinkUrl {

// The URL of a link text, trimmed as the type detector trims it; none when the trimmed text holds
// white space (which tolerant parsing would encode) or does not parse.
std::optional<QUrl> parsed(QStringView link);

}
