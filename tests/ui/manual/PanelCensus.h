#pragma once

#include <map>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/LayerCache.h"

namespace q51::test
{

// The texts the views print, read off the glyphs their paint sends to the renderer: whatever
// widget draws a word, and however, the word is found as long as it is drawn as glyphs. A text
// is one or more runs of glyphs, each run one drawing call (nothing else drawn between its
// glyphs), that follow each other on one baseline; spaces are not drawn, so they are not compared.
// Only what is painted counts: a view clipped away or covered by its parent's bounds prints nothing.
class PanelCensus
{
public:
    // Paints `view` (laid out already) and keeps what it printed.
    void paint(juce::Component& view)
    {
        // A component buffered to an image paints into its own image, not through the renderer
        // here: it paints directly while the census reads it.
        std::vector<juce::Component*> buffered;
        collectBuffered(view, buffered);
        for (auto* c : buffered)
            c->setBufferedToImage(false);
        // Layers kept as images likewise draw directly.
        const LayerCache::ScopedDirectDrawing direct;
        juce::Image image(juce::Image::ARGB, juce::jmax(1, view.getWidth()), juce::jmax(1, view.getHeight()),
                          true);
        Recorder recorder(image, *this);
        {
            juce::Graphics g(recorder);
            view.paintEntireComponent(g, true);
        }
        breakRun();
        for (auto* c : buffered)
            c->setBufferedToImage(true);
    }

    // Texts printed by something that is not painted here (a platform menu).
    void addText(const juce::String& text) { texts_.push_back(text); }

    // True when `text` was printed: as one of the texts added, or as whole runs one after another
    // on one line, in one typeface.
    bool printed(const juce::String& text) const
    {
        for (const auto& t : texts_)
            if (t == text) return true;
        for (const auto& [face, glyphs] : glyphCache(text))
            for (std::size_t first = 0; first < runs_.size(); ++first)
                if (matchesFrom(first, face, glyphs)) return true;
        return false;
    }

private:
    struct Glyph
    {
        juce::Typeface::Ptr face;
        int number = 0;
        float x = 0.0f, y = 0.0f, height = 0.0f;
    };
    using Run = std::vector<Glyph>;

    // The software renderer, noting each glyph and each other drawing call as the end of a run.
    class Recorder final : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        Recorder(const juce::Image& image, PanelCensus& census)
            : LowLevelGraphicsSoftwareRenderer(image), census_(census)
        {
        }

        void drawGlyph(int number, const juce::AffineTransform& t) override
        {
            const auto& font = getFont();
            census_.addGlyph(
                {font.getTypefacePtr(), number, t.getTranslationX(), t.getTranslationY(), font.getHeight()});
            LowLevelGraphicsSoftwareRenderer::drawGlyph(number, t);
        }
        void setOrigin(juce::Point<int> o) override
        {
            census_.breakRun();
            LowLevelGraphicsSoftwareRenderer::setOrigin(o);
        }
        void addTransform(const juce::AffineTransform& t) override
        {
            census_.breakRun();
            LowLevelGraphicsSoftwareRenderer::addTransform(t);
        }
        void saveState() override
        {
            census_.breakRun();
            LowLevelGraphicsSoftwareRenderer::saveState();
        }
        void restoreState() override
        {
            census_.breakRun();
            LowLevelGraphicsSoftwareRenderer::restoreState();
        }
        void setFill(const juce::FillType& f) override
        {
            census_.breakRun();
            LowLevelGraphicsSoftwareRenderer::setFill(f);
        }
        bool clipRegionIntersects(const juce::Rectangle<int>& r) override
        {
            census_.breakRun();
            return LowLevelGraphicsSoftwareRenderer::clipRegionIntersects(r);
        }
        void fillRect(const juce::Rectangle<int>& r, bool replace) override
        {
            census_.breakRun();
            LowLevelGraphicsSoftwareRenderer::fillRect(r, replace);
        }
        void fillRect(const juce::Rectangle<float>& r) override
        {
            census_.breakRun();
            LowLevelGraphicsSoftwareRenderer::fillRect(r);
        }
        void fillPath(const juce::Path& p, const juce::AffineTransform& t) override
        {
            census_.breakRun();
            LowLevelGraphicsSoftwareRenderer::fillPath(p, t);
        }

    private:
        PanelCensus& census_;
    };

    static void collectBuffered(juce::Component& c, std::vector<juce::Component*>& out)
    {
        if (c.getCachedComponentImage() != nullptr) out.push_back(&c);
        for (auto* child : c.getChildren())
            collectBuffered(*child, out);
    }

    void addGlyph(const Glyph& g)
    {
        // A glyph off the line of the one before starts a run of its own.
        if (!current_.empty() && !follows(current_.back(), g)) breakRun();
        current_.push_back(g);
    }
    void breakRun()
    {
        if (!current_.empty()) runs_.push_back(std::move(current_));
        current_.clear();
    }

    // `b` stands right of `a` on the same baseline, in the same face and size, within two
    // heights (a space and a wide glyph).
    static bool follows(const Glyph& a, const Glyph& b)
    {
        return a.face == b.face && a.height == b.height && std::abs(a.y - b.y) < 0.5f && b.x > a.x &&
               b.x - a.x < 2.0f * a.height;
    }

    // The glyphs of `text` without its spaces, in each typeface that printed something.
    std::vector<std::pair<juce::Typeface*, std::vector<int>>> glyphCache(const juce::String& text) const
    {
        juce::String drawn;
        for (auto p = text.getCharPointer(); !p.isEmpty();)
            if (const auto c = p.getAndAdvance(); !juce::CharacterFunctions::isWhitespace(c))
                drawn += juce::String::charToString(c);
        std::map<juce::Typeface*, juce::Typeface::Ptr> faces;
        for (const auto& run : runs_)
            faces.emplace(run.front().face.get(), run.front().face);
        std::vector<std::pair<juce::Typeface*, std::vector<int>>> out;
        for (const auto& [key, face] : faces)
        {
            if (face == nullptr) continue;
            juce::Array<int> numbers;
            juce::Array<float> offsets;
            face->getGlyphPositions(drawn, numbers, offsets);
            out.emplace_back(key, std::vector<int>(numbers.begin(), numbers.end()));
        }
        return out;
    }

    // Whole runs from `first` on, each following the last, spell `glyphs` in `face`.
    bool matchesFrom(std::size_t first, juce::Typeface* face, const std::vector<int>& glyphs) const
    {
        std::size_t at = 0;
        for (std::size_t r = first; r < runs_.size(); ++r)
        {
            const Run& run = runs_[r];
            if (run.front().face.get() != face) return false;
            if (r > first && !follows(runs_[r - 1].back(), run.front())) return false;
            for (const Glyph& g : run)
                if (at >= glyphs.size() || glyphs[at++] != g.number) return false;
            if (at == glyphs.size()) return true;
        }
        return false;
    }

    std::vector<Run> runs_;
    Run current_;
    std::vector<juce::String> texts_;
};

} // namespace q51::test
