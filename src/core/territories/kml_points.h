#pragma once
// The points text of a KML coordinates element, built while its text arrives in pieces.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrel::core::territories {

// Reads "lon,lat[,alt] lon,lat ..." as TerritoryInterchange::KmlCoordsToPoints does, keeping only the points
// text it writes and the one tuple that a piece ends inside, so a large outline costs no more than its text.
class KmlPointsBuilder {
public:
    // The next piece of the element's text; a tuple may run on into the next piece.
    void Feed(std::string_view piece);
    // The points text of everything fed, the ring's closing point dropped; the builder starts again empty.
    std::string Finish();

private:
    void Tuple(std::string_view tuple);

    std::string partial_;  // the tuple that the last piece ended inside
    std::string out_;
    std::size_t points_ = 0;
    std::size_t firstEnd_ = 0;   // where the first point's text ends
    std::size_t lastStart_ = 0;  // where the last point's text starts
};

}  // namespace tavrel::core::territories
