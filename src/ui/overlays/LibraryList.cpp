#include "ui/overlays/LibraryList.h"

#include <map>
#include <set>

#include "app/Notices.h"
#include "app/SynthController.h"
#include "core/FactoryPatches.h"
#include "ui/kit/DarkButton.h"
#include "ui/kit/OrangeButton.h"
#include "ui/kit/StyledTextButton.h"
#include "ui/support/EaseOut.h"
#include "ui/support/FixedColours.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelSymbols.h"
#include "ui/support/PanelText.h"
#include "ui/support/SizedView.h"

namespace q51
{
namespace
{

juce::Font groupFont()
{
    return withKerning(PanelFonts::condensed(10, FontWeight::bold), 1.8f);
}
juce::Font countFont()
{
    return PanelFonts::mono(9, FontWeight::regular);
}
juce::Font nameFont()
{
    return withKerning(PanelFonts::condensed(14, FontWeight::semibold), 0.7f);
}
juce::Font subtitleFont()
{
    return withKerning(PanelFonts::condensed(10, FontWeight::medium), 1.0f);
}

constexpr int headerTopPad = 6;
constexpr int headerLeadPad = 2;
constexpr int headerSpacing = 6;
constexpr int chevronSize = 7;
constexpr int rowPadX = 10;
constexpr int rowPadY = 9;
constexpr int rowSpacing = 8;

// The cloud button of a user row: the "icloud.and.arrow.up" symbol in an outlined 30 × 26 frame.
class CloudButton final : public PanelButton
{
public:
    explicit CloudButton(std::function<void()> action) : PanelButton(std::move(action)) { setSize(30, 26); }
    juce::Point<float> idealSize() const override { return {30.0f, 26.0f}; }
    void paint(juce::Graphics& g) override
    {
        const auto bounds = getLocalBounds().toFloat();
        g.setColour(FixedColours::libraryRowEdge());
        g.drawRoundedRectangle(bounds.reduced(0.5f), 5.0f, 1.0f);
        drawSymbol(g, Symbol::icloudAndArrowUp, bounds, 12.0f, FontWeight::semibold, Palette::steel());
    }
};

} // namespace

// A group's header: title, count, a rule to the trailing side and the fold chevron.
class LibraryList::GroupHeader final : public juce::Button
{
public:
    GroupHeader(std::string title, std::function<void()> onTap)
        : juce::Button(juceString(title)), title_(std::move(title)), onTap_(std::move(onTap))
    {
        setWantsKeyboardFocus(false); // the keyboard keeps the keys
    }

    const std::string& title() const { return title_; }
    void set(std::size_t count, bool folded)
    {
        count_ = count;
        folded_ = folded;
        repaint();
    }
    // The chevron's turn now: -90° folded, 0° open, gliding between them on screen.
    double turn() { return turn_.follow(folded_ ? -juce::MathConstants<double>::halfPi : 0.0, isShowing()); }
    static int height() { return headerTopPad + roundedLineHeight(groupFont()); }

private:
    void paintButton(juce::Graphics& g, bool, bool) override
    {
        auto area = getLocalBounds().withTrimmedTop(headerTopPad).withTrimmedLeft(headerLeadPad);
        g.setFont(groupFont());
        g.setColour(Palette::label());
        g.drawText(getButtonText(), area.removeFromLeft(roundedTextWidth(groupFont(), getButtonText())),
                   juce::Justification::centredLeft, false);
        area.removeFromLeft(headerSpacing);
        const auto count = juce::String(static_cast<juce::int64>(count_));
        g.setFont(countFont());
        g.setColour(Palette::dim());
        g.drawText(count, area.removeFromLeft(roundedTextWidth(countFont(), count)),
                   juce::Justification::centredLeft, false);
        area.removeFromLeft(headerSpacing);
        const auto chevron = area.removeFromRight(chevronSize + 2);
        area.removeFromRight(headerSpacing);
        g.setColour(Palette::graphite());
        g.fillRect(area.withSizeKeepingCentre(area.getWidth(), 1));
        // "chevron.down", turned to point to the trailing side while folded.
        const auto box = chevron.toFloat();
        juce::Graphics::ScopedSaveState turned(g);
        g.addTransform(
            juce::AffineTransform::rotation(static_cast<float>(turn()), box.getCentreX(), box.getCentreY()));
        drawSymbol(g, Symbol::chevronDown, box, chevronSize, FontWeight::bold, Palette::dim());
    }
    void clicked() override { onTap_(); }

    std::string title_;
    std::function<void()> onTap_;
    std::size_t count_ = 0;
    bool folded_ = false;
    EaseOut turn_{[this] { repaint(); }, LibraryList::foldMilliseconds / 1000.0};
};

LibraryList::Row::Row(Patch p, bool isUser, std::string date, std::function<void()> onLoad,
                      std::function<void()> onDelete, std::function<void()> onCloud)
    : patch(std::move(p)), user(isUser), savedDate(std::move(date))
{
    if (user)
    {
        cloud = std::make_unique<CloudButton>(std::move(onCloud));
        addAndMakeVisible(*cloud);
    }
    load = std::make_unique<OrangeButton>("LOAD", std::move(onLoad));
    addAndMakeVisible(*load);
    if (user)
    {
        remove = std::make_unique<DarkButton>(juce::String::fromUTF8("\u2715"), std::move(onDelete));
        addAndMakeVisible(*remove);
    }
}

LibraryList::Row::~Row() = default;

int LibraryList::Row::height()
{
    const int text = roundedLineHeight(nameFont()) + 2 + roundedLineHeight(subtitleFont());
    return std::max(text, wholeSize(OrangeButton("LOAD", {})).getHeight()) + 2 * rowPadY;
}

void LibraryList::Row::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(FixedColours::libraryRowFill());
    g.fillRoundedRectangle(bounds, 5.0f);
    g.setColour(FixedColours::libraryRowEdge());
    g.drawRoundedRectangle(bounds.reduced(0.5f), 5.0f, 1.0f);

    int textRight = getWidth() - rowPadX;
    for (auto* b : {cloud.get(), load.get(), remove.get()})
        if (b != nullptr) textRight = std::min(textRight, b->getX() - rowSpacing);
    auto text = juce::Rectangle<int>(rowPadX, 0, std::max(textRight - rowPadX, 0), getHeight());
    const int block = roundedLineHeight(nameFont()) + 2 + roundedLineHeight(subtitleFont());
    text = text.withSizeKeepingCentre(text.getWidth(), block);
    g.setFont(nameFont());
    g.setColour(FixedColours::libraryNameInk());
    g.drawText(juceString(patch.name), text.removeFromTop(roundedLineHeight(nameFont())),
               juce::Justification::centredLeft, true);
    text.removeFromTop(2);
    const auto subtitle =
        user ? juce::String::fromUTF8("USER \u00b7 ") + juceString(savedDate) : juce::String("FACTORY");
    g.setFont(subtitleFont());
    g.setColour(Palette::steel());
    g.drawText(subtitle, text, juce::Justification::centredLeft, true);
}

void LibraryList::Row::resized()
{
    auto area = getLocalBounds().reduced(rowPadX, rowPadY);
    const auto place = [&](juce::Component& c, int w, int h)
    {
        c.setBounds(area.removeFromRight(w).withSizeKeepingCentre(w, h));
        area.removeFromRight(rowSpacing);
    };
    // Right to left: "✕", "LOAD", the cloud button.
    if (remove != nullptr)
    {
        const auto size = wholeSize(*remove);
        place(*remove, size.getWidth(), size.getHeight());
    }
    const auto size = wholeSize(*load);
    place(*load, size.getWidth(), size.getHeight());
    if (cloud != nullptr) place(*cloud, 30, 26);
}

LibraryList::LibraryList(Owner owner, SynthController& synth) : synth_(synth), owner_(std::move(owner))
{
    std::vector<std::string> titles{"USER"};
    for (const std::string_view category : factoryCategories)
        titles.emplace_back(category);
    for (auto& title : titles)
    {
        auto header = std::make_unique<GroupHeader>(title, [this, title] { owner_.toggleFolded(title); });
        addAndMakeVisible(*header);
        headers_.push_back(std::move(header));
    }
}

LibraryList::~LibraryList() = default;

juce::Button* LibraryList::groupHeader(const std::string& title) const
{
    for (const auto& h : headers_)
        if (h->title() == title) return h.get();
    return nullptr;
}

void LibraryList::refresh(int width, bool animate)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Where each header and row stood, to glide from; rows that go fade out where they were.
    std::map<std::string, juce::Rectangle<int>> before;
    for (const auto& h : headers_)
        before["header " + h->title()] = h->getBounds();
    for (const auto& r : rows_)
        before[r->key()] = r->getBounds();
    auto leaving = std::move(rows_);
    const auto glide = [&](juce::Component& c, const std::string& key, juce::Rectangle<int> to)
    {
        const auto from = before.find(key);
        if (!animate || from == before.end() || from->second.isEmpty())
        {
            if (animate && from == before.end())
            {
                c.setAlpha(0.0f);
                c.setBounds(to);
                animator.animateComponent(&c, to, 1.0f, foldMilliseconds, false, 2.0, 0.0);
            }
            else
                c.setBounds(to);
            return;
        }
        c.setBounds(from->second);
        animator.animateComponent(&c, to, 1.0f, foldMilliseconds, false, 2.0, 0.0);
    };
    rows_.clear();
    // Rows that stay are made afresh; only those of a folded group fade out.
    const auto fadeLeaving = [&]
    {
        std::set<std::string> staying;
        for (const auto& r : rows_)
            staying.insert(r->key());
        for (const auto& r : leaving)
            if (animate && staying.count(r->key()) == 0) animator.fadeOut(r.get(), foldMilliseconds);
        leaving.clear();
    };
    emptyLine_ = {};
    const auto folded = owner_.foldedGroups();
    int y = 0;
    const auto placeRow = [&](std::unique_ptr<Row> row)
    {
        y += spacing;
        addAndMakeVisible(*row);
        glide(*row, row->key(), {0, y, width, Row::height()});
        y += Row::height();
        rows_.push_back(std::move(row));
    };

    for (const auto& header : headers_)
    {
        if (header != headers_.front()) y += spacing;
        const bool isUser = header->title() == "USER";
        const auto patches = isUser ? synth_.userLibrary() : factoryPatchesInCategory(header->title());
        const bool isFolded = folded.count(header->title()) > 0;
        header->set(patches.size(), isFolded);
        glide(*header, "header " + header->title(), {0, y, width, GroupHeader::height()});
        y += GroupHeader::height();
        if (isFolded) continue;
        if (isUser && patches.empty())
        {
            y += spacing;
            emptyLine_ = {2, y, std::max(width - 2, 0), roundedLineHeight(subtitleFont())};
            y += emptyLine_.getHeight();
            continue;
        }
        for (const auto& patch : patches)
        {
            auto onLoad = [this, patch] { synth_.loadPatch(patch); };
            auto onDelete = [this, name = patch.name] { synth_.deletePatch(name); };
            auto onCloud = [this, patch] { owner_.fileToCloud(patch); };
            auto date = isUser ? owner_.savedDateText(patch.ts) : std::string();
            placeRow(std::make_unique<Row>(patch, isUser, std::move(date), std::move(onLoad),
                                           std::move(onDelete), std::move(onCloud)));
        }
    }
    fadeLeaving();
    setSize(width, y);
    repaint();
}

void LibraryList::paint(juce::Graphics& g)
{
    if (emptyLine_.isEmpty()) return;
    g.setFont(subtitleFont());
    g.setColour(Palette::dim());
    g.drawText(juceString(noticeText(Notice::emptyLibrary)), emptyLine_, juce::Justification::centredLeft,
               true);
}

} // namespace q51
