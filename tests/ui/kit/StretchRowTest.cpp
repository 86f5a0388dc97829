// Stretch row: widths in proportion to the children's ideal widths, the gaps, and the edge cases.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "ui/kit/StretchRow.h"

namespace q51
{
namespace
{

// A child of a fixed ideal size whose height grows as it narrows (like wrapping text).
class Box final : public juce::Component, public SizedView
{
public:
    // Holds a fixed ideal size for the row to measure.
    Box(float w, float h) : w_(w), h_(h) {}
    juce::Point<float> idealSize() const override { return {w_, h_}; }
    float heightForWidth(float width) const override
    {
        // Below its ideal width the box keeps the area w × h constant. For example, Box(300, 60)
        // at 150 wide is 120 tall. At or above the ideal width, or at width 0 or less, it keeps
        // its ideal height.
        return width > 0.0f && width < w_ ? h_ * w_ / width : h_;
    }

private:
    float w_, h_;
};

TEST(StretchRowWidths, ScaleTheIdealWidthsToFillTheWidthWithTheGaps)
{
    const double ideals[] = {100, 300};
    const struct
    {
        std::optional<double> offered;
        std::vector<double> widths;
    } cases[] = {{420.0, {102.5, 307.5}}, {210.0, {50.0, 150.0}},     {std::nullopt, {100, 300}},
                 {INFINITY, {100, 300}},  {std::nan(""), {100, 300}}, {10.0, {0.0, 0.0}},
                 {5.0, {0.0, 0.0}}};
    for (const auto& c : cases)
    {
        const auto w = StretchRow::idealWidths(ideals, c.offered, 10.0);
        ASSERT_EQ(w.size(), 2u);
        EXPECT_DOUBLE_EQ(w[0], c.widths[0]) << c.offered.value_or(-1);
        EXPECT_DOUBLE_EQ(w[1], c.widths[1]) << c.offered.value_or(-1);
    }
    const double zeros[] = {0, 0};
    // All-zero ideals stay 0 instead of dividing by a zero sum. An empty input gives an empty
    // result, and a lone child takes the whole offer because there is no gap.
    EXPECT_EQ(StretchRow::idealWidths(zeros, 300.0, 10.0), (std::vector<double>{0, 0}));
    EXPECT_TRUE(StretchRow::idealWidths({}, 300.0, 10.0).empty());
    const double one[] = {50};
    EXPECT_EQ(StretchRow::idealWidths(one, 300.0, 10.0), std::vector<double>{300});
}

TEST(StretchRowLayout, PlacesChildrenLeftToRightAndTheLastEndsAtTheRightEdge)
{
    StretchRow row(10.0f);
    Box a(100, 40), b(300, 60);
    row.add(a);
    row.add(b);
    // Offsets start at the rectangle's x of 20. The second child starts at 20 + 102.5 + 10 = 132.5
    // and ends at 20 + 420 = 440.
    const auto places = row.placements({20, 5, 420, 80});
    ASSERT_EQ(places.size(), 2u);
    EXPECT_FLOAT_EQ(places[0].getX(), 20.0f);
    EXPECT_FLOAT_EQ(places[0].getWidth(), 102.5f);
    EXPECT_FLOAT_EQ(places[1].getX(), 20.0f + 112.5f);
    EXPECT_FLOAT_EQ(places[1].getRight(), 440.0f);
    for (const auto& p : places) // every child gets the whole height, from the top
    {
        EXPECT_FLOAT_EQ(p.getY(), 5.0f);
        EXPECT_FLOAT_EQ(p.getHeight(), 80.0f);
    }
    // Setting the bounds lays out the real child components at whole-point positions.
    row.setBounds(0, 0, 420, 80);
    // Whole points from the running edges: no gap opens or closes, the last child ends at the edge.
    EXPECT_EQ(a.getX(), 0);
    EXPECT_NEAR(a.getWidth(), 102.5, 0.5);
    EXPECT_EQ(b.getX() - a.getRight(), 10);
    EXPECT_EQ(b.getRight(), 420);
    EXPECT_EQ(a.getHeight(), 80);
}

TEST(StretchRowLayout, MeasuresIdealWidthsAndTheTallestChildAtItsWidth)
{
    StretchRow row(10.0f);
    Box a(100, 40), b(300, 60);
    row.add(a);
    row.add(b);
    // With no limit, the width is 100 + 10 + 300 = 410 and the height is the tallest ideal, 60. At
    // 210, the children get 50 and 150 and heightForWidth gives 80 and 120, so the tallest is 120.
    // A given height is used as it is. An infinite width counts as no limit.
    EXPECT_EQ(row.sizeThatFits(std::nullopt, std::nullopt), juce::Point<float>(410.0f, 60.0f));
    EXPECT_EQ(row.sizeThatFits(210.0f, std::nullopt), juce::Point<float>(210.0f, 120.0f)); // b at 150 wide
    EXPECT_EQ(row.sizeThatFits(210.0f, 33.0f), juce::Point<float>(210.0f, 33.0f));
    EXPECT_EQ(row.sizeThatFits(INFINITY, std::nullopt).y, 60.0f);
    StretchRow empty(10.0f);
    EXPECT_EQ(empty.sizeThatFits(std::nullopt, std::nullopt), juce::Point<float>(0.0f, 0.0f));
    // An empty row has no height, but it still takes an offered width.
    EXPECT_EQ(empty.sizeThatFits(100.0f, std::nullopt), juce::Point<float>(100.0f, 0.0f));
}

TEST(StretchRowLayout, ZeroWidthChildrenStaySpacingApartAndTooLittleRoomGivesNoNegativeWidth)
{
    StretchRow row(10.0f);
    Box a(0, 10), b(0, 10), c(0, 10);
    row.add(a);
    row.add(b);
    row.add(c);
    const auto places = row.placements({0, 0, 300, 20});
    EXPECT_FLOAT_EQ(places[0].getX(), 0.0f);
    EXPECT_FLOAT_EQ(places[1].getX(), 10.0f);
    EXPECT_FLOAT_EQ(places[2].getX(), 20.0f);
    // The offered width is kept even though the children only need 20 pt.
    EXPECT_EQ(row.sizeThatFits(300.0f, std::nullopt).x, 300.0f);

    StretchRow tight(10.0f);
    Box d(50, 10), e(50, 10), f(50, 10);
    tight.add(d);
    tight.add(e);
    tight.add(f);
    // Three children need 20 pt for their gaps alone, but only 12 pt is given.
    tight.setBounds(0, 0, 12, 10);
    for (auto* child : {&d, &e, &f})
        EXPECT_GE(child->getWidth(), 0);
    for (const auto& p : tight.placements({0, 0, 12, 10}))
        EXPECT_FLOAT_EQ(p.getWidth(), 0.0f);
}

} // namespace
} // namespace q51
